"""Local stand-in for the Cofferix account and cloud-storage services."""

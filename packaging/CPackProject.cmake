# Read by cpack once the command line's settings are in: the stage it packs, whose usr/ becomes
# the package's /usr.
set(CPACK_INSTALLED_DIRECTORIES "${COFFERIX_PACKAGE_STAGE};.")

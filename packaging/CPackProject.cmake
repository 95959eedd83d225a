# Read by cpack once the command line's settings are in: the stage it packs, whose usr/ (and
# etc/) become the package's /usr (and /etc).
set(CPACK_INSTALLED_DIRECTORIES "${COFFERIX_PACKAGE_STAGE};.")

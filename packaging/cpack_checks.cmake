# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Read by cpack before it packs.
if(CPACK_GENERATOR STREQUAL "DEB")
    # Without dpkg-shlibdeps CPack would only say so and build a package that
    # depends on no Qt library at all.
    find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
    if(NOT DPKG_SHLIBDEPS)
        message(FATAL_ERROR "dpkg-shlibdeps is missing, so the package's library dependencies "
                            "cannot be found; install what packaging needs with: "
                            "scripts/setup.sh --package")
    endif()
endif()
# Reproducible packages: every time stamp is the last commit's.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_KEYCONV_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_KEYCONV_SOURCE_DATE_EPOCH}")
endif()

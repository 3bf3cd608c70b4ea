# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Writes the installed page's service worker: the list of its files, and a
# cache name made of the version and a digest of those files.
# In: page_dir, version.
file(GLOB page_files RELATIVE "${page_dir}" "${page_dir}/*")
list(REMOVE_ITEM page_files sw.js)
list(SORT page_files)
set(contents "")
set(listed "")
foreach(file IN LISTS page_files)
    file(SHA256 "${page_dir}/${file}" digest)
    string(APPEND contents "${file} ${digest}\n")
    string(APPEND listed "    \"./${file}\",\n")
endforeach()
string(SHA256 digest "${contents}")
string(SUBSTRING "${digest}" 0 12 digest)
set(cache_name "key-converter-${version}-${digest}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/sw.js.in" "${page_dir}/sw.js" @ONLY)
message(STATUS "Service worker: cache ${cache_name}, ${page_dir}/sw.js")

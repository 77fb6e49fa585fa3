# SPDX-License-Identifier: MIT
# The site's manifest and service worker, beside its page (assemble_page.cmake
# with SITE=ON) in the folder SITE:
#   cmake -DSITE=site -DWORKER=service-worker.js -P assemble_site.cmake
# The worker's store is named after the page's checksum, so that a browser
# that kept an older page takes the new one on its next visit.
foreach(var SITE WORKER)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "assemble_site.cmake: -D${var}= is missing")
    endif()
endforeach()

file(SHA256 ${SITE}/index.html sum)
string(SUBSTRING "${sum}" 0 16 TORVANE_SITE_VERSION)
configure_file(${WORKER} ${SITE}/service-worker.js @ONLY)

# What a browser needs to install the page as an app of its own: its names,
# where it starts, how it shows, its colours (the page's), and its icons.
file(WRITE ${SITE}/manifest.webmanifest [[{
  "name": "Torvane",
  "short_name": "Torvane",
  "description": "A one-window arcade reflex game: a karateka, a charging bull and one punch for each bull.",
  "start_url": "./",
  "scope": "./",
  "display": "standalone",
  "background_color": "#202020",
  "theme_color": "#202020",
  "icons": [
    {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
    {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"}
  ]
}
]])

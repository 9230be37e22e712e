#!/usr/bin/env bash
# The fonts Plenar is set up with, and a fontconfig configuration that shows only them.
# Sourced by setup.sh (the packages to install) and test.sh (the tests see no other font,
# whatever else the machine has, so they pass alike on every machine).

# DejaVu in every face (core has no italic; extra brings the oblique and condensed faces),
# and Liberation as the metric-compatible stand-ins of Arial, Helvetica, Times and Courier.
font_packages=(fonts-dejavu-core fonts-dejavu-extra fonts-liberation2)

# Writes FOLDER/fonts.conf, which shows the font files of those packages and no other, with
# its cache in FOLDER; prints the file's path.
write_font_config() {
  mkdir -p "$1"
  local folder
  folder="$(cd "$1" && pwd)"
  rm -rf "$folder/fonts"
  mkdir -p "$folder/fonts" "$folder/cache"
  local file
  while IFS= read -r file; do
    ln -sf "$file" "$folder/fonts/$(basename "$file")"
  done < <(dpkg -L "${font_packages[@]}" | grep -E '\.(ttf|otf|pfb|pfa|t1)$' | sort -u)
  {
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    echo "  <dir>$folder/fonts</dir>"
    echo "  <cachedir>$folder/cache</cachedir>"
    # The system's rules (hinting, aliases, generic families) apply as they are, except those
    # that bring in fonts or configuration from elsewhere (the user's, the site's).
    for rule in /etc/fonts/conf.d/*.conf; do
      if [ -f "$rule" ] && ! grep -qE '<(dir|include)[ >]' "$rule"; then
        echo "  <include ignore_missing=\"yes\">$rule</include>"
      fi
    done
    echo '</fontconfig>'
  } > "$folder/fonts.conf"
  echo "$folder/fonts.conf"
}

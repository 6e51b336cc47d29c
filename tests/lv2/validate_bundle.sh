#!/usr/bin/env bash
# Validates the bundle's descriptions against the LV2 standard's schemas and the RDF
# vocabularies they build on, as installed by lv2-dev. Any error or warning fails.
# usage: validate_bundle.sh BUNDLE_DIR
set -euo pipefail
bundle=${1:?usage: validate_bundle.sh BUNDLE_DIR}
command -v sord_validate >/dev/null || { echo "sord_validate is missing (Debian: sordi)"; exit 1; }
lv2_dir=/usr/lib/lv2
[ -d "$lv2_dir/schemas.lv2" ] || { echo "the LV2 schemas are missing (Debian: lv2-dev)"; exit 1; }
mapfile -t specs < <(find "$lv2_dir/schemas.lv2" "$lv2_dir"/{core,atom,urid,state,presets,units,port-props,ui,options}.lv2 \
                          -name '*.ttl' ! -name manifest.ttl | sort)
output=$(sord_validate "${specs[@]}" "$bundle"/*.ttl 2>&1) || { echo "$output"; exit 1; }
if grep -qE '^(error|warning):' <<<"$output"; then
  echo "$output"
  exit 1
fi
echo "$output"
echo "valid: $(ls "$bundle"/*.ttl | wc -l) files"

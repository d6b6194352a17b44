#!/bin/bash
# Checks the layering: engine/ includes nothing of game/ and names none of the game's look kinds,
# clips or sprites; only engine/ includes the platform libraries' headers. Run by the tests.
# usage: tools/check_layers.sh [SOURCE_DIR]
set -u
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2
fail=0
report() {
    echo "check_layers: $1"
    fail=1
}

hits=$(grep -rn --include='*.h' --include='*.cpp' '#include "game/' engine)
[ -n "$hits" ] && report "engine/ includes game/:"$'\n'"$hits"

hits=$(grep -rln --include='*.h' --include='*.cpp' -E '#include [<"](SDL|box2d/|btBullet|Bullet|sqlite3|curl/|pugixml)' game app)
[ -n "$hits" ] && report "only engine/ may include platform library headers; found in:"$'\n'"$hits"

# Names the game registers (look kinds, clips, sprites) must not appear in the engine's drawing,
# interface or sound code outside comments; field names (`.field("costume", ...)`) are data keys.
names=$(grep -rhoE --include='*.cpp' '(LookKindInfo [a-z]+\{|figure\(|Register\()"[A-Za-z_0-9]+"|\{"[A-Za-z_0-9]+", [0-9]+,' game/art |
    grep -oE '"[A-Za-z_0-9]+"' | sort -u)
code=$(grep -rn --include='*.h' --include='*.cpp' '' engine/render engine/ui engine/audio |
    sed -E 's#//.*$##' | grep -v '\.field("')
for n in $names; do
    hits=$(echo "$code" | grep -F "$n")
    [ -n "$hits" ] && report "engine/ names the game's $n:"$'\n'"$hits"
done
hits=$(grep -rn --include='*.cpp' 'LookKinds::Register\|synth::Register\|RegisterProceduralTexture(' engine |
    grep -v '^engine/render/Textures.cpp\|^engine/audio/Synth.cpp\|^engine/render/LookKinds.cpp')
[ -n "$hits" ] && report "engine/ registers art of its own:"$'\n'"$hits"
[ "$fail" = 0 ] && echo "check_layers: ok ($(echo "$names" | wc -w) game names checked)"
exit $fail

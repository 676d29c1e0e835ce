# Sourced by the scripts that play the show on the stand-in data set (play.sh, bench.sh,
# bench-instructions.sh, remaster-gallery.sh, web.sh): one rule for when the data set is
# made again.

# fresh_data GENERATOR DIR: makes the data set in DIR with GENERATOR (build/tools/vrkdata/
# vrkdata) when DIR has none yet or the generator is newer than the set; otherwise leaves
# DIR as it is. The generator's output goes where the caller sends this function's.
fresh_data() {
  local generator=$1 data=$2
  local stamp=$data/.generated
  if [ ! -f "$stamp" ] || [ "$generator" -nt "$stamp" ]; then
    rm -rf "$data"
    "$generator" "$data"
    touch "$stamp"
  fi
}

#!/usr/bin/env bash
# Every #include "..." in src/ runs downward: to its own folder or to a lower layer, never to a
# higher one, and never from one function to another (they are siblings: what two of them share
# belongs lower). Prints each include that breaks this as file:line, and fails.
#   check_include_direction.sh SOURCE_ROOT
set -uo pipefail
cd "$1/src" || exit 2

# The layers, top to bottom; folders on one line are siblings. A new folder of src/ is added here.
layers=(
  "app"
  "pages/main_page/qt"
  "pages/main_page"
  "functions/leonardo functions/self_updater functions/crash_reports"
  "base"
  "platform/qt"
  "platform"
)

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

status=0
while IFS= read -r file; do
  folder=${file%/*}
  if [[ -z ${rank[$folder]+set} ]]; then
    echo "src/$file: src/$folder is in no layer; add it to the list in tests/layers/check_include_direction.sh"
    status=1
  fi
done < <(find . -name '*.cpp' -o -name '*.hpp' -o -name '*.h' | sed 's#^\./##' | sort)

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  [[ $rest =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
  included=${BASH_REMATCH[1]}
  from=${file%/*}
  to=${included%/*}
  [[ -n ${rank[$from]+set} ]] || continue  # reported above
  if [[ -z ${rank[$to]+set} ]]; then
    echo "src/$file:$line: includes \"$included\", which is in no layer"
    status=1
  elif [[ $from != "$to" ]] && (( rank[$to] == rank[$from] )); then
    echo "src/$file:$line: includes \"$included\" of src/$to, a sibling"
    status=1
  elif (( rank[$to] < rank[$from] )); then
    echo "src/$file:$line: includes \"$included\" of src/$to, a higher layer"
    status=1
  fi
done < <(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' . |
           sed 's#^\./##' | sort)

(( status == 0 )) && echo "Every include in src/ runs downward."
exit $status

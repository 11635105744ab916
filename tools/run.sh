#!/usr/bin/env bash
# Sets up the machine, builds the program, installs it into its own program
# folder and starts it. Running it again rebuilds, installs the new program
# over the old one and starts it; the record files (MRK.edb, DLK.edb) that
# the program keeps beside its executable in that folder are never touched.
#
#   QINGSONG_HOME   the program folder (default ~/.local/share/qingsong-worklog)
set -euo pipefail
cd "$(dirname "$0")/.."

# The folder's name is the program's own (kInstallFolderName).
folder_name=$(sed -n 's/.*kInstallFolderName\[\] = "\(.*\)";/\1/p' store/ProgramConstants.h)
program_folder="${QINGSONG_HOME:-$HOME/.local/share/$folder_name}"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"

bash tools/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQS_WERROR=ON  # the same build the tests use
cmake --build build --target qingsong -j"$(nproc)"
# Only the program, its desktop entry and its icons are installed. The
# folder holds the user's records: it is the user's alone (existing files in
# it are tightened by the program when it opens them).
mkdir -p "$program_folder"
chmod 700 "$program_folder"
cmake --install build --component program-folder --prefix "$program_folder"

# Hand the desktop entry and the icons to the desktop, for this user (the
# entry and icon of earlier versions, named qingsong, make way).
app_id=$(sed -n 's/.*kDesktopAppId\[\] = "\(.*\)";/\1/p' store/ProgramConstants.h)
mkdir -p "$data_home/applications" "$data_home/icons"
cp "$program_folder/$app_id.desktop" "$data_home/applications/$app_id.desktop"
cp -r "$program_folder/icons/hicolor" "$data_home/icons/"
rm -f "$data_home/applications/qingsong.desktop" "$data_home/icons/hicolor/48x48/apps/qingsong.png" \
  "$program_folder/qingsong.desktop" "$program_folder/qingsong.png"

# The windows' executable itself, as the desktop entry starts it: `qingsong`
# without a command would only hand its process over to it.
echo "run: starting $program_folder/qingsong-windows (records live in $program_folder)"
exec "$program_folder/qingsong-windows"

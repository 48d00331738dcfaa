#!/bin/bash
# make test-windows: the Windows build under Wine, in a fresh Wine prefix of
# the Windows build tree.
#  1. every core test (dosber-tests.exe);
#  2. dosber-cli.exe on the sample archive against this machine's dosber-cli
#     on the same archive: JSON and lists byte for byte, wage cards by their
#     text (pdftotext) and page count, exit statuses;
#  3. the window under Xvfb: it starts, a company loads, "Karton" writes the
#     card; screenshots in <windows build>/screenshots;
#  4. where make windows-package made it, the installer: install, the
#     installed program, uninstall.
# Arguments: the native build folder, the Windows build folder.
set -euo pipefail
native=$(cd "$1" && pwd)
win=$(cd "$2" && pwd)
out=$win/test-windows
rm -rf "$out"
mkdir -p "$out" "$win/screenshots"

export WINEPREFIX=$win/wineprefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko installer, no menu entries or file associations on the desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A path of this machine as Windows programs under Wine see it (drive Z: is /).
winpath() { printf 'Z:%s' "${1//\//\\}"; }

echo "== Wine prefix"
# The display of the window comes first: Wine's desktop process, started
# with the prefix, draws on the display it finds then.
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp > "$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.2; done
rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineserver -p  # one server for every run below, until the end
trap 'wineserver -k 2> /dev/null || true; kill $xvfb 2> /dev/null || true' EXIT
wineboot -i > "$out/wineboot.log" 2>&1 || { cat "$out/wineboot.log"; exit 1; }
echo "$(wine --version) in $WINEPREFIX"

# --- 1. the core tests -----------------------------------------------------------------
echo "== Core tests (dosber-tests.exe)"
t0=$(date +%s)
if wine "$win/bin/dosber-tests.exe" > "$out/core.log" 2>&1; then status=0; else status=$?; fi
# The summary: counts, then the tests skipped or failed.
tr -d '\r' < "$out/core.log" | grep -E '^\[==========\] [0-9]+ tests|^\[  (PASSED|FAILED|SKIPPED) +\]' |
  grep -v ' ms)$' | sed 's/^/  /' || true
echo "  ($(( $(date +%s) - t0 )) s; log: $out/core.log)"
[ "$status" = 0 ] || fail "core tests (exit status $status)"
# What a test left in the fixed root is not the window's to find.
rm -rf "$WINEPREFIX/drive_c/Kalibra Bt"

# --- 2. the command line, against this machine's build -------------------------------------
echo "== dosber-cli.exe against $native/bin/dosber-cli on the sample archive"
sample=$native/sample
[ -d "$sample/ber99" ] || { echo "no sample archive in $sample (make build)"; exit 1; }
linuxcli=$native/bin/dosber-cli
wincli=$win/bin/dosber-cli.exe
root=$out/root
cli=$out/cli
mkdir -p "$root" "$cli"
azon=16101052202
compared=0

# run NAME: both programs with the same arguments (paths given as {} are the
# sample's, each in its own system's form); stdout, stderr and status kept.
run() {
  local name=$1; shift
  local largs=() wargs=() a
  for a in "$@"; do
    case "$a" in
      SAMPLE*) largs+=("$sample${a#SAMPLE}"); wargs+=("$(winpath "$sample${a#SAMPLE}")");;
      OUT*) largs+=("$cli/linux-${a#OUT}"); wargs+=("$(winpath "$cli/windows-${a#OUT}")");;
      CERT*) largs+=("$out${a#CERT}"); wargs+=("$(winpath "$out${a#CERT}")");;
      *) largs+=("$a"); wargs+=("$a");;
    esac
  done
  DOSBER_ROOT=$root DOSBER_NO_VIEWER=1 "$linuxcli" "${largs[@]}" > "$cli/linux-$name.out" \
    2> "$cli/linux-$name.err" && echo 0 > "$cli/linux-$name.status" || echo $? > "$cli/linux-$name.status"
  DOSBER_NO_VIEWER=1 wine "$wincli" "${wargs[@]}" > "$cli/windows-$name.out" \
    2> "$cli/windows-$name.err" && echo 0 > "$cli/windows-$name.status" || echo $? > "$cli/windows-$name.status"
  compared=$((compared + 1))
  if ! cmp -s "$cli/linux-$name.status" "$cli/windows-$name.status"; then
    fail "$name: exit status $(cat "$cli/linux-$name.status") here, $(cat "$cli/windows-$name.status") on Windows"
  fi
}

# same NAME: standard output identical byte for byte.
same() {
  local name=$1
  if cmp -s "$cli/linux-$name.out" "$cli/windows-$name.out"; then
    printf '  %-40s identical (%s bytes)\n' "$name" "$(stat -c %s "$cli/linux-$name.out")"
  else
    fail "$name: standard output differs"
    diff <(od -c "$cli/linux-$name.out") <(od -c "$cli/windows-$name.out") | head -n 10 || true
  fi
}

# sameoutput NAME FILE: standard output names the file written, each in its
# own system's form.
sameoutput() {
  local name=$1 file=$2
  if [ "$(cat "$cli/linux-$name.out")" = "$cli/linux-$file" ] &&
     [ "$(cat "$cli/windows-$name.out")" = "$(winpath "$cli/windows-$file")" ]; then
    printf '  %-40s names its file\n' "$name"
  else
    fail "$name: standard output does not name the file: $(cat "$cli/windows-$name.out")"
  fi
}

# samepdf NAME FILE: the PDFs of both give the same text and page count.
samepdf() {
  local name=$1 file=$2 l w
  l=$cli/linux-$file w=$cli/windows-$file
  if [ ! -s "$w" ]; then fail "$name: no PDF written on Windows"; return; fi
  pdftotext -layout "$l" "$l.txt"
  pdftotext -layout "$w" "$w.txt"
  local lp wp
  lp=$(pdfinfo "$l" | awk '/^Pages:/ {print $2}')
  wp=$(pdfinfo "$w" | awk '/^Pages:/ {print $2}')
  if ! qpdf --check "$w" > "$w.qpdf" 2>&1; then
    fail "$name: qpdf finds the Windows PDF unsound"
    tail -n 5 "$w.qpdf"
  elif cmp -s "$l.txt" "$w.txt" && [ "$lp" = "$wp" ]; then
    printf '  %-40s same text (%s lines, %s pages), sound\n' "$name" "$(wc -l < "$l.txt")" "$lp"
  else
    fail "$name: the PDFs differ ($lp and $wp pages)"
    diff "$l.txt" "$w.txt" | head -n 10 || true
  fi
}

run years years SAMPLE
same years
run companies companies SAMPLE/ber98
same companies
for year in $(cat "$cli/linux-years.out"); do
  for company in $(DOSBER_ROOT=$root "$linuxcli" companies "$sample/$year"); do
    run "employees-$year-$company" employees "SAMPLE/$year/$company" --json
    same "employees-$year-$company"
  done
  if [ -d "$sample/$year/kalibra" ]; then
    run "card-data-$year" card-data "SAMPLE/$year/kalibra" --azon $azon --json
    same "card-data-$year"
    run "card-$year" card "SAMPLE/$year/kalibra" --azon $azon --output "OUTcard-$year.pdf"
    sameoutput "card-$year" "card-$year.pdf"
    samepdf "card-$year.pdf" "card-$year.pdf"
  fi
done
run find find SAMPLE --name "farkas erzsébet" --json
same find
run find-born find SAMPLE --name "KOVACS" --born 1961.1.5 --json
same find-born
run summary summary SAMPLE --azon $azon --json
same summary
run summary-pdf summary SAMPLE --azon $azon --output OUTsummary.pdf
samepdf summary.pdf summary.pdf
run person-cards person-cards SAMPLE --azon $azon --output OUTperson.pdf
samepdf person-cards.pdf person.pdf
# A card signed on Windows with a certificate made here: this machine's
# poppler validates its signature.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/key.pem" -out "$out/cert.pem" -days 30 -utf8 \
  -subj "/C=HU/O=Bérügyi Iroda/CN=Kovács Anna" -addext keyUsage=digitalSignature 2> /dev/null
openssl pkcs12 -export -inkey "$out/key.pem" -in "$out/cert.pem" -out "$out/iroda.p12" -passout pass:jelszo123
DOSBER_SIGN_PASSWORD=jelszo123 run card-signed card SAMPLE/ber99/kalibra --azon $azon --output OUTcard-signed.pdf \
  --sign CERT/iroda.p12
samepdf card-signed card-signed.pdf
said=$(pdfsig "$cli/windows-card-signed.pdf" 2>&1 || true)
if [[ "$said" == *"Signature Validation: Signature is Valid."* && "$said" == *"Total document signed"* ]]; then
  printf '  %-40s signed, valid for pdfsig\n' card-signed
else
  fail "card-signed: pdfsig does not validate the card signed on Windows"
  printf '%s\n' "$said" | tail -n 5
fi
# The failures say the same too.
run missing employees SAMPLE/ber98/nincsilyen --json
same missing
echo "  $compared commands compared"

# --- 3. the window ----------------------------------------------------------------------------
echo "== The window (dosber.exe) under Xvfb"
shots=$win/screenshots
rm -f "$shots"/*.png
card="$WINEPREFIX/drive_c/Kalibra Bt/temp/doskarton/doskarton.pdf"
rm -f "$card"
# The system's PDF application is not started (Wine has none); the window
# then says that the card was written but no viewer started.
wine "$win/bin/dosber.exe" "$(winpath "$sample")" > "$out/window.log" 2>&1 &
program=$!
window=""
for _ in $(seq 120); do
  window=$(xdotool search --name "közti bérek lekérdezése" 2> /dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.5
done
shoot() { sleep "${2:-1}"; import -window root "$shots/$1.png"; echo "  screenshot $shots/$1.png"; }
if [ -z "$window" ]; then
  fail "the window did not open"
  cat "$out/window.log"
else
  echo "  the window is open: $(xdotool getwindowname "$window")"
  # There is no window manager: the controls take the focus by a click. The
  # lists are editable: a year or company typed and Return chooses it.
  click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
  choose() { click "$1" "$2"; xdotool key ctrl+a; xdotool type --delay 80 "$3"; xdotool key Return; }
  shoot 1-started 2
  choose 129 59 ber98
  shoot 2-year 1
  choose 349 59 kalibra
  shoot 3-company 3
  # The grid has the focus with its first row: Ábrahám Ödön, entered 1995.04.01.
  xdotool key alt+k
  for _ in $(seq 60); do [ -s "$card" ] && break; sleep 0.5; done
  shoot 4-card 3
  if [ -s "$card" ]; then
    cp "$card" "$out/window-card.pdf"
    # The card of the same employment from this machine's command line.
    DOSBER_ROOT=$root "$linuxcli" card "$sample/ber98/kalibra" --azon 27904161303 --output "$out/linux-window-card.pdf" > /dev/null
    pdftotext -layout "$out/window-card.pdf" "$out/window-card.txt"
    pdftotext -layout "$out/linux-window-card.pdf" "$out/linux-window-card.txt"
    if cmp -s "$out/window-card.txt" "$out/linux-window-card.txt"; then
      echo "  Karton wrote c:\\Kalibra Bt\\temp\\doskarton\\doskarton.pdf: $(pdfinfo "$card" | awk '/^Pages:/ {print $2}') pages," \
        "the same text as this machine's card of 27904161303 (ber98/kalibra)"
    else
      fail "the window's card differs from this machine's"
      diff "$out/linux-window-card.txt" "$out/window-card.txt" | head -n 10 || true
    fi
  else
    fail "Karton wrote no card to c:\\Kalibra Bt\\temp\\doskarton\\doskarton.pdf"
  fi
  # Without the default reader the card opens in pdfreader\pdfxcview.exe
  # beside the program: a stand-in that notes what it was given.
  viewer=$win/bin/pdfreader/pdfxcview.exe
  mkdir -p "$win/bin/pdfreader"
  printf '#include <stdio.h>\nint main(int c, char** v) { FILE* f = fopen("%s", "w"); fprintf(f, "%%s", c > 1 ? v[1] : ""); fclose(f); return 0; }\n' \
    "$(winpath "$out/viewer.txt" | sed 's/\\/\\\\/g')" > "$out/viewer.c"
  x86_64-w64-mingw32-gcc-posix -o "$viewer" "$out/viewer.c"
  click 775 60  # "Az alapértelezett PDF-olvasó használata" off
  xdotool key alt+k
  for _ in $(seq 40); do [ -s "$out/viewer.txt" ] && break; sleep 0.5; done
  shoot 5-viewer 1
  if [ -s "$out/viewer.txt" ]; then
    echo "  with the box unticked Karton started pdfreader\\pdfxcview.exe with $(cat "$out/viewer.txt")"
  else
    fail "pdfreader\\pdfxcview.exe was not started"
  fi
  rm -rf "$win/bin/pdfreader"
  # F1: the guide beside the program, in a window of its own.
  xdotool key F1
  guide=""
  for _ in $(seq 20); do
    guide=$(xdotool search --name "^Első lépések$" 2> /dev/null | head -n 1) && [ -n "$guide" ] && break
    sleep 0.5
  done
  shoot 6-guide 1
  if [ -n "$guide" ]; then
    echo "  F1 opened the guide \"Első lépések\" (guide\\elso-lepesek.html beside the program)"
    xdotool windowfocus "$guide" key Escape
    sleep 0.5
  else
    fail "F1 did not open the guide"
  fi
  xdotool windowfocus "$window"
  sleep 0.5
  # Closed as a user closes it: the settings file is written then.
  settings="$WINEPREFIX/drive_c/Kalibra Bt/Params/Veltor/veltor.par"
  xdotool key alt+F4
  for _ in $(seq 40); do [ -s "$settings" ] && break; sleep 0.5; done
  for _ in $(seq 40); do kill -0 $program 2> /dev/null || break; sleep 0.5; done
  if kill -0 $program 2> /dev/null; then fail "the window did not close on Alt+F4"; fi
  # (The folder is kept lower-cased, as the program keeps paths.)
  if grep -qixF "bér könyvtár=$(winpath "$sample")" <(tr -d '\r' < "$settings" 2> /dev/null) &&
     grep -q "^felhasználói pdf=0" "$settings"; then
    echo "  closed on Alt+F4: c:\\Kalibra Bt\\Params\\Veltor\\veltor.par keeps the data folder and the unticked box"
  else
    fail "the settings file was not written as expected"
    cat "$settings" 2> /dev/null || true
  fi
fi

# --- 4. the installer, where make windows-package made it ----------------------------------
setup=$(ls "$win"/dosber-*-setup.exe 2> /dev/null | head -n 1 || true)
if [ -n "$setup" ]; then
  echo "== The installer ($(basename "$setup"))"
  installed="$WINEPREFIX/drive_c/Program Files/dosber"
  link="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/DOS-bérek 1992-2005.lnk"
  guidelink="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/DOS-bérek 1992-2005 – Első lépések.lnk"
  key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\dosber'
  wine "$setup" /S
  if [ -x "$installed/dosber.exe" ] && [ -e "$installed/fonts/dejavusanscondensed.ttf" ] && [ -e "$link" ] &&
     [ -s "$installed/guide/elso-lepesek.html" ] && [ -e "$guidelink" ] &&
     wine reg query "$key" > /dev/null 2>&1; then
    echo "  installed: $(cd "$installed" && ls | tr '\n' ' ')and the start-menu entries of the program and the guide"
  else
    fail "the installer did not install the program, its fonts, the guide, the start-menu entries and its uninstall entry"
  fi
  # The guide's start-menu entry opens the installed page.
  if { strings "$guidelink"; strings -el "$guidelink"; } | grep -i 'guide.elso-lepesek\.html' > /dev/null; then
    echo "  the guide's start-menu entry names guide\\elso-lepesek.html"
  else
    fail "the guide's start-menu entry does not name the installed guide"
  fi
  # The installed command line with the installed fonts: this machine's card.
  DOSBER_NO_VIEWER=1 wine 'C:\Program Files\dosber\dosber-cli.exe' card "$(winpath "$sample/ber99/kalibra")" \
    --azon $azon --output "$(winpath "$out/installed-card.pdf")" > /dev/null
  if [ -s "$out/installed-card.pdf" ] &&
     cmp -s <(pdftotext -layout "$out/installed-card.pdf" -) "$cli/linux-card-ber99.pdf.txt"; then
    echo "  the installed dosber-cli.exe writes the card of ber99 as this machine does"
  else
    fail "the installed dosber-cli.exe did not write the same card"
  fi
  wine "$installed/uninstall.exe" /S
  for _ in $(seq 40); do [ -e "$installed" ] || break; sleep 0.5; done
  if [ ! -e "$installed" ] && [ ! -e "$link" ] && [ ! -e "$guidelink" ] && ! wine reg query "$key" > /dev/null 2>&1 &&
     [ -e "$WINEPREFIX/drive_c/Kalibra Bt/temp/doskarton/doskarton.pdf" ]; then
    echo "  uninstalled: the folder, the start-menu entry and the uninstall entry gone, c:\\Kalibra Bt kept"
  else
    fail "the uninstaller left the program or removed the user's files"
  fi
fi

echo
if [ "$failures" = 0 ]; then
  echo "test-windows: all passed"
else
  echo "test-windows: $failures failed"
  exit 1
fi

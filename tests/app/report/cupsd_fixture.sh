#!/bin/sh
# A CUPS server of the tests' own: cupsd in a folder of its own, listening
# on its own socket and port on 127.0.0.1, with one queue "Mirvo-Test"
# written to a file, whose PPD has two input slots. The queue is stopped, so
# jobs stay queued with the options they arrived with.
#   cupsd_fixture.sh start FOLDER PORT   prints "socket=PATH" when ready
#   cupsd_fixture.sh stop FOLDER
set -u
CMD="$1"
DIR="$2"
CUPSD=$(command -v cupsd || echo /usr/sbin/cupsd)
LPADMIN=$(command -v lpadmin || echo /usr/sbin/lpadmin)
CUPSDISABLE=$(command -v cupsdisable || echo /usr/sbin/cupsdisable)

if [ "$CMD" = stop ]; then
    [ -f "$DIR/cupsd.pid" ] && kill "$(cat "$DIR/cupsd.pid")" 2>/dev/null
    exit 0
fi

PORT="$3"
[ -x "$CUPSD" ] || { echo "cupsd finnes ikke (pakken cups)"; exit 3; }
mkdir -p "$DIR/spool" "$DIR/tmp" "$DIR/cache" "$DIR/state" "$DIR/log" "$DIR/ppd" "$DIR/out"
chmod 755 "$DIR" "$DIR/out"
cat > "$DIR/cups-files.conf" <<CONF
ServerRoot $DIR
RequestRoot $DIR/spool
TempDir $DIR/tmp
CacheDir $DIR/cache
StateDir $DIR/state
ErrorLog $DIR/log/error_log
AccessLog $DIR/log/access_log
PageLog $DIR/log/page_log
FileDevice Yes
SystemGroup root
CONF
cat > "$DIR/cupsd.conf" <<CONF
LogLevel warn
Listen 127.0.0.1:$PORT
Listen $DIR/cups.sock
Browsing Off
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$DIR/mirvo-test.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MIRVOTST.PPD"
*Manufacturer: "Mirvo"
*Product: "(Mirvo Test)"
*ModelName: "Mirvo Test"
*ShortNickName: "Mirvo Test"
*NickName: "Mirvo Test"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/pdf 0 -"
*OpenUI *PageSize/Papir: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*OpenUI *InputSlot/Papirkilde: PickOne
*OrderDependency: 20 AnySetup *InputSlot
*DefaultInputSlot: Plain
*InputSlot Plain/Vanlig papir: "<</MediaPosition 0>>setpagedevice"
*InputSlot Letterhead/Brevpapir: "<</MediaPosition 1>>setpagedevice"
*CloseUI: *InputSlot
PPD

"$CUPSD" -f -c "$DIR/cupsd.conf" -s "$DIR/cups-files.conf" > "$DIR/log/cupsd.out" 2>&1 &
echo $! > "$DIR/cupsd.pid"
i=0
while [ ! -S "$DIR/cups.sock" ]; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$(cat "$DIR/cupsd.pid")" 2>/dev/null; then
        echo "cupsd startet ikke:"
        cat "$DIR/log/cupsd.out" "$DIR/log/error_log" 2>/dev/null | tail -20
        kill "$(cat "$DIR/cupsd.pid")" 2>/dev/null
        exit 4
    fi
    sleep 0.1
done
export CUPS_SERVER="$DIR/cups.sock"
timeout 20 "$LPADMIN" -p Mirvo-Test -E -v "file://$DIR/out/utskrift" -P "$DIR/mirvo-test.ppd" 2>&1 || { echo "lpadmin feilet"; exit 5; }
timeout 20 "$CUPSDISABLE" Mirvo-Test 2>&1 || { echo "cupsdisable feilet"; exit 5; }
echo "socket=$DIR/cups.sock"

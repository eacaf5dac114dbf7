# Pieces the demo (run.sh) and the pictures (screenshots.sh) share; sourced, not run.

# demo_write_address_file FOLDER ADDRESS USER: the address file the login dialog opens with
# (UTF-16 with a byte-order mark, as the program writes it).
demo_write_address_file() {
    printf '<?xml version="1.0"?>\n<VQXML>\n\t<Option1>\n\t\t<Subitem1>\n\t\t\t<Index>0</Index>\n\t\t\t<Value>%s</Value>\n\t\t</Subitem1>\n\t</Option1>\n\t<Option2>\n\t\t<SubItem2>\n\t\t\t<Index>1</Index>\n\t\t\t<Value>%s</Value>\n\t\t</SubItem2>\n\t</Option2>\n</VQXML>\n' "$2" "$3" |
        { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$1/AddressData.xml"
}

# demo_start_broker BIN ADDRESS KEYFOLDER LOG [SCENARIO]: starts brokersim (with the demo scenario
# unless another is named) and waits until it listens (its line naming the servers is in the log).
# Sets DEMO_BROKER_PID. Returns 0 when it listens, 2 when the address is in use, 1 for any other
# failure (the log says why).
demo_start_broker() {
    rm -f "$3/Kelvara.pem"
    "$1/brokersim" --address "$2" --scenario "${5:-$1/brokersim-demo.ini}" --key-folder "$3" >"$4" 2>&1 &
    DEMO_BROKER_PID=$!
    for _ in $(seq 300); do
        grep -q "^brokersim: directory" "$4" 2>/dev/null && return 0
        if ! kill -0 "$DEMO_BROKER_PID" 2>/dev/null; then
            wait "$DEMO_BROKER_PID" 2>/dev/null || true
            grep -q "(error 98)" "$4" && return 2
            return 1
        fi
        sleep 0.1
    done
    return 1
}

#!/usr/bin/env bash
# Computes the proxy password cipher's known-answer vector with the openssl command line only,
# independently of the program's code. Usage: proxy_cipher_vector.sh <password> [pass phrase]
# Prints the enciphered text (upper-case hexadecimal).
set -euo pipefail
password=$1
phrase=${2:-"Dusk lurks by quiet docks, ready & wary!"}

hex() { xxd -p | tr -d '\n'; }
be32() { printf '%08x' "$1"; }
aes() { # aes <key hex> <16-byte block hex>  -> 16-byte block hex
    echo -n "$2" | xxd -r -p | openssl enc -aes-256-ecb -nopad -K "$1" | hex
}
xorhex() { # byte-wise XOR of two hex strings of equal length
    local a=$1 b=$2 out="" i
    for ((i = 0; i < ${#a}; i += 2)); do
        out+=$(printf '%02x' $((0x${a:i:2} ^ 0x${b:i:2})))
    done
    echo -n "$out"
}

# Key: 32 bytes, byte i = XOR of the SHA-1 of (i, bytes so far, index 1, seed length 0,
# phrase length, phrase).
phrasehex=$(echo -n "$phrase" | hex)
phraselen=$((${#phrasehex} / 2))
key=""
for ((i = 0; i < 32; i++)); do
    digest=$(echo -n "$(be32 $i)${key}$(be32 1)$(be32 0)$(be32 $phraselen)${phrasehex}" |
        xxd -r -p | openssl dgst -sha1 -binary | hex)
    b=0
    for ((j = 0; j < 40; j += 2)); do b=$((b ^ 0x${digest:j:2})); done
    key+=$(printf '%02x' $b)
done

feedback=$(aes "$key" ffffffffffffffffffffffffffffffff)
plain=$(echo -n "$password" | iconv -f UTF-8 -t WINDOWS-1252 | hex)
out=""
while ((${#plain} >= 32)); do
    block=${plain:0:32}
    plain=${plain:32}
    c=$(aes "$key" "$(xorhex "$block" "$feedback")")
    feedback=$(xorhex "$c" "$feedback")
    out+=$c
done
while ((${#plain} > 0)); do
    p=${plain:0:2}
    plain=${plain:2}
    s=$(aes "$key" "$feedback")
    c=$(printf '%02x' $((0x$p ^ 0x${s:0:2})))
    last=${feedback:30:2}
    feedback="${feedback:2:28}${last}$(printf '%02x' $((0x$last ^ 0x$c)))"
    feedback=${feedback:0:30}$(printf '%02x' $((0x$last ^ 0x$c)))
    out+=$c
done
echo "$out" | tr 'a-f' 'A-F'

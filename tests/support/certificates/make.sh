#!/usr/bin/env bash
# Makes the certificates of the TLS tests (tests/support/TlsTestServer): a test authority, and for 127.0.0.1 a
# certificate it issued, one it issued for another name, one of it that has expired, and one signed by itself.
# The files are kept in the tree; run this again only to change them (the valid ones last until 2126).
#   tests/support/certificates/make.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The servers' key; the authority's own key is thrown away once it has signed.
openssl genrsa -out key.pem 2048 2>/dev/null
openssl genrsa -out "$work/authority-key.pem" 2048 2>/dev/null
openssl req -x509 -new -key "$work/authority-key.pem" -sha256 -days 36500 -subj "/CN=Corvane Test Authority" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out authority.pem
openssl req -x509 -new -key key.pem -sha256 -days 36500 -subj "/CN=127.0.0.1" \
  -addext "subjectAltName=IP:127.0.0.1" -out self-signed.pem

# One leaf a request: the name, and the validity (openssl ca takes dates of the past).
cat > "$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
dir = $work
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = anything
copy_extensions = copy
unique_subject = no
[anything]
commonName = supplied
CNF
: > "$work/index.txt"
echo 1000 > "$work/serial"
leaf() { # name, subjectAltName, start, end, output
  openssl req -new -key key.pem -subj "/CN=$1" -addext "subjectAltName=$2" -out "$work/leaf.csr"
  openssl ca -batch -config "$work/ca.cnf" -cert authority.pem -keyfile "$work/authority-key.pem" -startdate "$3" -enddate "$4" \
    -in "$work/leaf.csr" -out "$work/leaf.pem" 2>/dev/null
  openssl x509 -in "$work/leaf.pem" -out "$5"
}
leaf 127.0.0.1 IP:127.0.0.1 20200101000000Z 21260101000000Z trusted.pem
leaf other.example DNS:other.example 20200101000000Z 21260101000000Z other-name.pem
leaf 127.0.0.1 IP:127.0.0.1 20200101000000Z 20210101000000Z expired.pem

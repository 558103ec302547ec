#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  # libraries
  libwxgtk3.2-dev libboost-regex-dev libcurl4-openssl-dev libcurlpp-dev
  libtomcrypt-dev libexpat1-dev zlib1g-dev libicu-dev uuid-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev gettext unicode-data xvfb xauth locales-all time
  # cold page cache and peak heap of the folder benchmark
  vmtouch heaptrack
  # test peers
  libc-bin
  diffutils patch patchutils git libxml2-utils python3 perl tzdata strace file media-types shared-mime-info xxd
  findutils util-linux coreutils nodejs node-acorn duktape xdg-user-dirs xdg-utils zip unzip curl xsltproc
  xclip subversion mercurial cvs flex shellcheck
  # data-race checks of the concurrent result space (ThreadSanitizer comes with gcc)
  valgrind
  # parser-generator peers of the grammar compiler
  bison byacc
  # folder comparison peers: rsync's quick check, and lxml reading the folder reports
  rsync python3-lxml
  # image peers: ImageMagick and python3-pil (for Debian's own python3)
  imagemagick python3-pil
  # hand-over peers of the desktop-integration tests, and the desktop-entry checker
  socat desktop-file-utils
  # window peers of the script windows' tests
  x11-utils xdotool
  # the Blowfish peer of stored passwords (for Debian's own python3)
  python3-cryptography
  # the browser that renders the HTML reports in their tests
  chromium
  # document peers and the corpus writers of the extractor tests
  libreoffice-writer-nogui python3-odf python3-docx python3-olefile antiword catdoc odt2txt
  docx2txt unrtf pandoc
  # FTP servers the remote-transfer tests start themselves on 127.0.0.1 (never as services)
  vsftpd python3-pyftpdlib
  # web, SSH and proxy servers of the same tests, likewise started only by them (ssh-keygen,
  # ssh-agent and ssh-keyscan come with openssh-server)
  nginx-light openssh-server tinyproxy
  # certificates of the FTPS tests (openssl req, openssl x509)
  openssl
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if (( ${#missing[@]} )); then
  echo "install-deps: installing ${missing[*]}"
  sudo=()
  (( EUID == 0 )) || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  # Packaged services (vsftpd) are neither started nor enabled by the install: a policy that
  # refuses every start is present only while it runs.
  policy=/usr/sbin/policy-rc.d
  own_policy=0
  if [[ ! -e "$policy" ]]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo[@]}" tee "$policy" >/dev/null
    "${sudo[@]}" chmod 755 "$policy"
    own_policy=1
    trap '"${sudo[@]}" rm -f "$policy"' EXIT
  fi
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
  if (( own_policy )); then
    "${sudo[@]}" rm -f "$policy"
    trap - EXIT
  fi
fi

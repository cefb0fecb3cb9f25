#!/usr/bin/env bash
# Seeds for the whole-document fuzz targets, copied from small committed
# fixtures: doc_open gets files with damaged cross-reference data, object
# streams, a hybrid file, a linearized file, outlines and name trees;
# doc_crypt the password fixtures behind the byte that picks their password;
# doc_save a few plain and encrypted files behind the byte that picks the
# save.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fx=$here/../fixtures
for n in doc_open doc_crypt doc_save; do
  rm -rf "$here/corpus/$n"
  mkdir -p "$here/corpus/$n"
done
for f in document/prev_loop document/hybrid document/damaged_truncated document/damaged_no_xref \
         document/damaged_shift_plus5 document/damaged_length_ref document/incremental document/damaged_junk \
         pages/damaged_tree pages/annots navigation/docmdp_last navigation/navigation writer/text-objstm \
         writer/text-linearized writer/text-xref-comment hostile/page_root_chain hostile/xfa_deep_hidden \
         hostile/flatten_bad_resources hostile/number_tokens; do
  cp "$fx/$f.pdf" "$here/corpus/doc_open/$(basename "$f")"
done
# Password index: 0 "", 1 user, 2 owner, 3 the UTF-8 one, 4 the one to prepare.
pick() { { printf "\\$(printf '%03o' "$2")"; cat "$fx/security/password/$1.pdf"; } > "$here/corpus/doc_crypt/$1"; }
pick r2-rc4-40 1
pick r3-rc4-128 2
pick r4-rc4-128 1
pick r4-aes-128 1
pick r4-aes-128-cleartext-metadata 2
pick r4-aes-128-empty-user 0
pick r5-aes-256 1
pick r6-aes-256 2
pick r6-aes-256-utf8 3
pick r6-aes-256-saslprep 4
{ printf '\001'; cat "$fx/document/aes128-clear-metadata.pdf"; } > "$here/corpus/doc_crypt/aes128-clear-metadata"
# Save: 0 incremental, 1 full, 2 encrypted.
save() { { printf "\\$(printf '%03o' "$2")"; cat "$fx/$1.pdf"; } > "$here/corpus/doc_save/$(basename "$1")-$2"; }
save writer/text-classic 0
save writer/text-objstm 0
save writer/text-linearized 0
save writer/text-objstm 1
save document/hybrid 1
save hostile/number_tokens 1
save writer/text-classic 2
save pages/annots 2
save security/password/r4-aes-128-empty-user 0
save security/password/r6-aes-256-empty-user 1
save writer/generations-repaired 1
save writer/generations-objstm 2
echo "seeds written"

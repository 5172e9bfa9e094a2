# Sourced by the Windows scripts: picks corpus files by what the manifest says
# of them, never by name. Needs $corpus, the corpus folder.

# corpus_where CONDITION: the corpus files (manifest order) an awk condition
# takes, which reads the fields as file, pages, features (",a,b,", so a
# feature f matches /,f,/), peer and notes.
corpus_where() {
  awk -F'\t' 'NR == 1 { for (i = 1; i <= NF; i++) column[$i] = i; next }
    { file = $column["file"]; pages = $column["pages"]; features = "," $column["features"] ",";
      peer = $column["peer_check"]; notes = $column["notes"] }
    '"$1"' { print file }' "$corpus/MANIFEST.tsv"
}

# Drawing sheets as a KOMPAS export makes them (a frame and a title block),
# readable by every peer, without a password, of at most nine sheets.
DRAWING='peer == "ok" && features !~ /,enc-/ && notes ~ /title block/ && pages ~ /^[1-9]$/'

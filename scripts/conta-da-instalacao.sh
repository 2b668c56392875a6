# Sourced by the scripts that start, register or stop a back-office program.
#   zt_recusa_outra_conta ROOT COMMAND...
# Refuses (exit 1) an installation whose folder or pki/ folder belongs to
# another account than this one, root included, naming that account and the
# command to run as it: what this account started there would run as this
# account and leave files (registry, data, logs) the installation's own
# programs could not read. Nothing is changed before the check.
zt_recusa_outra_conta() {
  local root=${1%/} pasta dono eu conta
  shift
  eu=$(id -u)
  for pasta in "$root" "$root/pki"; do
    [ -e "$pasta" ] || continue
    # Through links, as the programs see it: a link of this account's to
    # another account's installation is that account's.
    dono=$(stat -L -c %u "$pasta") || continue
    [ "$dono" = "$eu" ] && continue
    conta=$(getent passwd "$dono" | cut -d: -f1 || true)
    [ -n "$conta" ] || conta="#$dono"
    echo "$(basename "$0"): the installation $pasta belongs to account $conta (uid $dono), not to this one" \
      "($(id -un) (uid $eu)): what this step started would run as this account and write files that" \
      "account's programs could not read. Run it as that account, with the same ZT_ROOT:" \
      "sudo -u $conta env ZT_ROOT=$root $*; nothing was changed." >&2
    exit 1
  done
}

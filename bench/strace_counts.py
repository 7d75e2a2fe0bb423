"""Reads the table `strace -c` writes: the calls of each kind that the
file-system benchmarks count (open, status, listing), their failures, and
every other call by name."""

KINDS = {
    "open": {"open", "openat", "openat2", "creat"},
    "status": {"stat", "lstat", "fstat", "newfstatat", "statx", "access", "faccessat", "faccessat2"},
    "listing": {"getdents", "getdents64"},
}


def read_table(path):
    """(calls by kind, failures by kind, other calls by name)"""
    calls = {k: 0 for k in KINDS}
    errors = {k: 0 for k in KINDS}
    other = {}
    for line in open(path):
        parts = line.split()
        if len(parts) < 5 or not parts[0][0].isdigit():
            continue
        name, count = parts[-1], int(parts[3])
        failed = int(parts[4]) if len(parts) == 6 else 0
        for k, names in KINDS.items():
            if name in names:
                calls[k] += count
                errors[k] += failed
                break
        else:
            other[name] = count
    return calls, errors, other

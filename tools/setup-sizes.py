#!/usr/bin/env python3
"""Measures what each setup of tools/setup-debian.sh installs on a bare
Debian 12, one that holds only its required packages (priority required or
essential, with what they depend on): the packages apt would install on it
(`apt-get --simulate` against a package state of just those, recommends
left out), with the installed and downloaded sizes apt-cache gives for
those versions. Prints the README's table of setup sizes.

    python3 tools/setup-sizes.py [package.deb]

With a built Debian package (tools/package.sh), its dependencies are
measured too. Needs no root: apt only simulates, against the package lists
of the machine (apt-get update first for current figures).
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
INST = re.compile(r"^Inst (\S+) \((\S+) .*\[(\S+)\]\)")
C = dict(os.environ, LC_ALL="C")


def fields(record):
    return dict(line.split(": ", 1) for line in record.splitlines() if ": " in line and line[0] != " ")


def records(installs):
    """apt-cache show's record of each (package, version, architecture), once."""
    wanted = {(name.split(":")[0], version, arch) for name, version, arch in installs}
    out = subprocess.run(["apt-cache", "show"] + [f"{n}={v}" for n, v, _ in sorted(wanted)], check=True,
                         capture_output=True, text=True, env=C).stdout
    found = {}
    for record in out.split("\n\n"):
        f = fields(record)
        key = (f.get("Package"), f.get("Version"), f.get("Architecture"))
        if key in wanted and key not in found:  # not another architecture, nor a second source
            found[key] = record
    missing = wanted - found.keys()
    if missing:
        sys.exit(f"setup-sizes: apt-cache knows nothing of {sorted(missing)}")
    return list(found.values())


def bare_system(status):
    """Writes to `status` the package state of a bare system: the packages of
    priority required and the essential ones, with their dependencies."""
    out = subprocess.run(["apt-cache", "dumpavail"], check=True, capture_output=True, text=True, env=C).stdout
    base = sorted({f["Package"] for f in map(fields, out.split("\n\n"))
                   if "Package" in f and (f.get("Priority") == "required" or f.get("Essential") == "yes")})
    with open(status, "w") as file:
        for record in records(simulated(base, "/dev/null")):
            first, rest = record.split("\n", 1)
            file.write(f"{first}\nStatus: install ok installed\n{rest.strip()}\n\n")


def setup_packages(setup):
    """The packages tools/setup-debian.sh asks for in one setup."""
    out = subprocess.run(
        ["bash", os.path.join(HERE, "setup-debian.sh"), "--list"] + ([setup] if setup else []),
        check=True, capture_output=True, text=True).stdout
    return out.split()


def simulated(what, status):
    """(package, version, architecture) of every package apt would install
    on a system in the package state `status`."""
    out = subprocess.run(
        ["apt-get", "--simulate", "-o", f"Dir::State::status={status}", "-o", "Debug::NoLocking=1", "install",
         "--no-install-recommends", "-q"] + what,
        check=True, capture_output=True, text=True, env=C).stdout
    return [m.groups() for m in map(INST.match, out.splitlines()) if m]


def row(caption, installs, download=True):
    found = list(map(fields, records(installs)))
    installed = sum(int(f["Installed-Size"]) * 1024 for f in found)
    downloaded = sum(int(f["Size"]) for f in found)
    mib = lambda n: f"{round(n / 2**20)} MiB"
    return f"| {caption} | {len(installs)} | {mib(installed)} | {mib(downloaded) if download else ''} |"


def main():
    with tempfile.TemporaryDirectory() as folder:
        status = os.path.join(folder, "status")
        bare_system(status)
        print("| setup | packages | installed | downloaded |")
        print("|---|---:|---:|---:|")
        for setup, caption in (("", "`tools/run.sh` (building and running)"),
                               ("package", "`tools/package.sh` (and the package's tools)"),
                               ("test", "`tools/test.sh` (and every test)")):
            print(row(caption, simulated(setup_packages(setup), status)))
        if len(sys.argv) > 1:
            deb = os.path.abspath(sys.argv[1])
            own = subprocess.run(["dpkg-deb", "-f", deb, "Package"], check=True, capture_output=True,
                                 text=True).stdout.strip()
            installs = [i for i in simulated([deb], status) if i[0] != own]
            print(row("the Debian package alone (its dependencies)", installs, download=False))


if __name__ == "__main__":
    main()

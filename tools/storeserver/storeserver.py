#!/usr/bin/env python3
"""The project's local HTTPS store server for the network and store tests.

Usage: storeserver.py --work DIR [--verbose] [--parent PID]

Listens on 127.0.0.1 at a random port with a certificate made for the run,
then writes DIR/server.json (port, base_url, ca_file, RSA key files, data_dir).
Serves the store API, the routes of the routes_*.py modules and the files of
DIR/data; records every request in DIR/requests.jsonl and applies the faults
of DIR/control/faults.json. Ends with its parent process (--parent, or the
process that started it).
"""

import argparse
import pathlib
import sys
import traceback

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

import core  # noqa: E402 - after the path is set


def main():
    parser = argparse.ArgumentParser(description="local HTTPS store server for tests")
    parser.add_argument("--work", required=True, help="folder for the certificates, data, record and control files")
    parser.add_argument("--verbose", action="store_true", help="log every request to stderr")
    parser.add_argument("--parent", type=int, default=None,
                        help="process id of the parent to end with (default: the actual parent)")
    arguments = parser.parse_args()
    try:
        core.serve(arguments.work, arguments.verbose, arguments.parent)
    except Exception:
        # The tests show this file when the server does not come up.
        (pathlib.Path(arguments.work) / "server-error.txt").write_text(traceback.format_exc())
        raise


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The palette of a vault of Tavex documents, counted on a Dask cluster, one task per document.

    python3 examples/vault/palette.py [--scheduler ADDRESS] [--workers N] DOCUMENT...

Prints one JSON object: {"documents": D, "objects": O, "hidden": H, "colours": {"rrggbb": count}}.
D counts the documents read whole, O their objects, H the objects whose VPGlobal says Show
false, and colours the Color cells of every group by their first six digits, keys sorted. A
document that fails is named on standard error with its message and counts for nothing; the exit
status is then 1. Without --scheduler the cluster is a LocalCluster of N workers (2 by default);
with it, the scheduler at ADDRESS, whose workers must see the same paths and have tavex_gps. The
paths are made absolute before they are sent, since a worker runs in a directory of its own.
On a terminal, standard error shows Dask's progress bar while the tasks run.
"""
import argparse
import collections
import contextlib
import json
import os
import sys
from typing import Dict, List, Optional, Tuple, TypedDict

import tavex_gps


class Counts(TypedDict):
    objects: int
    hidden: int
    colours: Dict[str, int]


def count_document(path: str) -> Tuple[Optional[str], Counts]:
    """The counts of one document, or its error: one task on a worker."""
    objects = hidden = 0
    colours: collections.Counter[str] = collections.Counter()
    try:
        for item in tavex_gps.load(path):
            objects += 1
            shown = True
            for group, words in item.properties:
                if group == "VPGlobal" and "Show" in words:
                    shown = words["Show"] != "false"
                if "Color" in words:
                    colours[words["Color"][:6]] += 1
            hidden += not shown
    except tavex_gps.Error as error:
        return str(error), {"objects": 0, "hidden": 0, "colours": {}}
    return None, {"objects": objects, "hidden": hidden, "colours": dict(colours)}


def main() -> int:
    parser = argparse.ArgumentParser(description=(__doc__ or "").split("\n\n")[0])
    parser.add_argument("--scheduler", metavar="ADDRESS", help="a running Dask scheduler, tcp://HOST:PORT")
    parser.add_argument("--workers", type=int, default=2, metavar="N", help="workers of the local cluster")
    parser.add_argument("documents", nargs="+", metavar="DOCUMENT")
    arguments = parser.parse_args()
    documents: List[str] = arguments.documents

    from dask.distributed import Client, LocalCluster, progress

    if arguments.scheduler:
        client = Client(arguments.scheduler)
    else:
        cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, dashboard_address=None)
        client = Client(cluster)
    with client:
        tasks = client.map(count_document, [os.path.abspath(path) for path in documents], pure=False)
        if sys.stderr.isatty():
            # Dask's bar writes to standard output, which carries the result.
            with contextlib.redirect_stdout(sys.stderr):
                progress(tasks, multi=False)
        results: List[Tuple[Optional[str], Counts]] = client.gather(tasks)

    found = 0
    objects = hidden = 0
    colours: collections.Counter[str] = collections.Counter()
    failed = False
    for path, (error, result) in zip(documents, results):
        if error is not None:
            print(f"palette: {path}: {error}", file=sys.stderr)
            failed = True
            continue
        found += 1
        objects += result["objects"]
        hidden += result["hidden"]
        colours.update(result["colours"])
    print(json.dumps({"documents": found, "objects": objects, "hidden": hidden, "colours": dict(sorted(colours.items()))}))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The palette of a vault of Tavex documents, counted on a Dask cluster, one task per document.

    python3 examples/vault/palette.py [--scheduler ADDRESS] [--workers N] DOCUMENT...

Prints one JSON object: {"documents": D, "objects": O, "hidden": H, "colours": {"rrggbb": count}}.
D counts the documents read whole, O their objects, H the objects whose VPGlobal says Show
false, and colours the Color cells of every group by their first six digits, keys sorted. A
document that fails is named on standard error with its message and counts for nothing; the exit
status is then 1. Without --scheduler the cluster is a LocalCluster of N workers (2 by default);
with it, the scheduler at ADDRESS, whose workers must see the same paths and have tavex_gps.
"""
import argparse
import collections
import json
import sys

import tavex_gps


def count_document(path):
    """The counts of one document, or its error: one task on a worker."""
    objects = hidden = 0
    colours = collections.Counter()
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
        return {"error": str(error)}
    return {"objects": objects, "hidden": hidden, "colours": dict(colours)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--scheduler", metavar="ADDRESS", help="a running Dask scheduler, tcp://HOST:PORT")
    parser.add_argument("--workers", type=int, default=2, metavar="N", help="workers of the local cluster")
    parser.add_argument("documents", nargs="+", metavar="DOCUMENT")
    arguments = parser.parse_args()

    from dask.distributed import Client, LocalCluster

    if arguments.scheduler:
        client = Client(arguments.scheduler)
    else:
        cluster = LocalCluster(n_workers=arguments.workers, threads_per_worker=1, dashboard_address=None)
        client = Client(cluster)
    with client:
        results = client.gather(client.map(count_document, arguments.documents, pure=False))

    totals = {"documents": 0, "objects": 0, "hidden": 0, "colours": collections.Counter()}
    failed = False
    for path, result in zip(arguments.documents, results):
        if "error" in result:
            print(f"palette: {path}: {result['error']}", file=sys.stderr)
            failed = True
            continue
        totals["documents"] += 1
        totals["objects"] += result["objects"]
        totals["hidden"] += result["hidden"]
        totals["colours"].update(result["colours"])
    totals["colours"] = dict(sorted(totals["colours"].items()))
    print(json.dumps(totals))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

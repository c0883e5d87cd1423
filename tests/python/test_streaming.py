"""Streaming: memory stays flat while a large document is iterated, breaking off releases the
reader, threads load side by side, and Ctrl+C interrupts a load."""
import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest
import tavex_gps

from conftest import generated_listing, tool, tool_objects


def peak_memory_after_iterating(document):
    script = "import resource, sys, tavex_gps\n" \
             "count = sum(1 for _ in tavex_gps.load(sys.argv[1]))\n" \
             "print(count, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n"
    count, peak = subprocess.run([sys.executable, "-c", script, document], capture_output=True, check=True,
                                 text=True).stdout.split()
    return int(count), int(peak) * 1024


def test_memory_does_not_grow_with_the_document(tmp_path):
    small, large = tmp_path / "small.xml", tmp_path / "large.xml"
    small.write_bytes(tool("save", "-", input=generated_listing(1000, 7).encode()))
    large.write_bytes(tool("save", "-", input=generated_listing(60000, 7).encode()))
    assert large.stat().st_size > 40 * small.stat().st_size
    small_count, small_peak = peak_memory_after_iterating(small)
    large_count, large_peak = peak_memory_after_iterating(large)
    assert large_count > 40 * small_count
    assert large_peak - small_peak < 8 << 20, (small_peak, large_peak)


def threads_and_descriptors():
    return len(os.listdir("/proc/self/task")), len(os.listdir("/proc/self/fd"))


def test_breaking_off_releases_the_reader(generated):
    for jobs in (1, 4):
        with open(generated[0], "rb") as file:
            for source in (generated[0], generated[0].read_bytes(), file):
                before = threads_and_descriptors()
                for item in tavex_gps.load(source, jobs=jobs, chunk_size=1024):
                    break
                assert threads_and_descriptors() == before
    objects = tavex_gps.load(generated[1])
    next(objects)
    objects.close()
    assert list(objects) == []


def test_threads_load_side_by_side(generated):
    expected = [tool_objects(document) for document in generated]
    given = [None] * len(generated)

    def load(number):
        source = generated[number] if number % 2 else open(generated[number], "rb")
        given[number] = [(item.id, item.groups) for item in tavex_gps.load(source, jobs=1 + number)]

    threads = [threading.Thread(target=load, args=(number,)) for number in range(len(generated))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert given == expected


def test_ctrl_c_interrupts_a_load():
    script = textwrap.dedent("""
        import time, tavex_gps
        class Slow:
            def read(self, size):
                time.sleep(0.01)
                return b" "
        print("started", flush=True)
        try:
            next(tavex_gps.load(Slow()))
        except KeyboardInterrupt:
            print("interrupted", flush=True)
    """)
    process = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True)
    assert process.stdout.readline() == "started\n"
    time.sleep(0.3)
    process.send_signal(signal.SIGINT)
    assert process.communicate(timeout=10)[0] == "interrupted\n" and process.returncode == 0


def test_objects_being_taken_by_a_thread_are_not_closed_under_it():
    gate = threading.Event()

    class Held:
        def read(self, size):
            gate.wait(10)
            return b""

    objects = tavex_gps.load(Held())
    errors = []

    def take():
        try:
            list(objects)
        except tavex_gps.Error as error:
            errors.append(error)

    taker = threading.Thread(target=take)
    taker.start()
    time.sleep(0.2)
    try:
        with pytest.raises(ValueError, match="another thread"):
            objects.close()
    finally:
        gate.set()
        taker.join()
    assert len(errors) == 1


def test_breaking_off_says_nothing(tmp_path):
    document = tmp_path / "document.xml"
    document.write_bytes(tool("save", "-", input=generated_listing(20000, 3).encode()))
    script = textwrap.dedent("""
        import sys, tavex_gps
        for stop in range(0, 12000, 397):
            for jobs in (1, 4):
                for number, _ in enumerate(tavex_gps.load(sys.argv[1], jobs=jobs, chunk_size=8192)):
                    if number == stop:
                        break
    """)
    run = subprocess.run([sys.executable, "-c", script, document], capture_output=True, text=True, check=True)
    assert run.stderr == ""


def test_the_interpreter_ends_with_loads_still_open(generated):
    script = textwrap.dedent("""
        import io, sys, tavex_gps
        data = open(sys.argv[1], "rb").read()
        sources = (lambda: sys.argv[1], lambda: data, lambda: io.BytesIO(data))
        kept = [tavex_gps.load(source(), jobs=jobs) for source in sources for jobs in (1, 4)]
        for objects in kept:
            next(objects)
    """)
    run = subprocess.run([sys.executable, "-c", script, generated[0]], capture_output=True, text=True, timeout=30)
    assert (run.returncode, run.stderr) == (0, "")


def test_the_interpreter_ends_while_daemon_threads_iterate(generated):
    # Each daemon thread is somewhere in a load when the interpreter ends: waiting for its reader,
    # closing it at its end or when it is let go after one object, or between objects; from a file
    # object, a feeding thread takes the GIL too.
    script = textwrap.dedent("""
        import io, sys, threading, time, tavex_gps
        data = open(sys.argv[1], "rb").read()
        def iterate(make, jobs, whole):
            while True:
                for _ in tavex_gps.load(make(), jobs=jobs, chunk_size=4096):
                    if not whole:
                        break
        for make in (lambda: sys.argv[1], lambda: io.BytesIO(data)):
            for jobs in (1, 4):
                for whole in (True, False):
                    threading.Thread(target=iterate, args=(make, jobs, whole), daemon=True).start()
        time.sleep(float(sys.argv[2]))
    """)
    runs = [subprocess.Popen([sys.executable, "-c", script, generated[0], str(0.01 * run)], stderr=subprocess.PIPE,
                             text=True) for run in range(20)]
    ended = [(run.wait(timeout=60), run.stderr.read()) for run in runs]
    assert ended == [(0, "")] * len(runs)


def test_the_interpreter_ends_while_daemon_threads_compare_edit_and_read_tables(generated, tmp_path):
    # Each daemon thread is somewhere in a call that lets go of the GIL while the tool works, or
    # begins one once exit has begun (which raises Error); from a file object, a feeding thread
    # takes the GIL too. A document edited in place is its old bytes or its new ones.
    script = textwrap.dedent("""
        import io, os, shutil, sys, threading, time, tavex_gps
        path, copies, data = sys.argv[1], sys.argv[3], open(sys.argv[1], "rb").read()
        def edit_in_place(source):
            copy = f"{copies}/{threading.get_ident()}.xml"
            shutil.copyfile(path, copy + ".part")
            os.replace(copy + ".part", copy)
            tavex_gps.set(copy, "*", {"VPMesh.Color": "ff0000"}, in_place=True)
        calls = [lambda source: list(tavex_gps.diff(source(), source())),
                 lambda source: tavex_gps.apply(source(), [], jobs=2),
                 lambda source: tavex_gps.set(source(), "*", {"VPMesh.Color": "ff0000"}, output=io.BytesIO()),
                 lambda source: tavex_gps.read_table(source(), jobs=2),
                 edit_in_place]
        def repeat(call, source):
            while True:
                try:
                    call(source)
                except tavex_gps.Error as error:
                    assert str(error).startswith("the interpreter is exiting"), error
        for call in calls:
            for source in (lambda: path, lambda: io.BytesIO(data)):
                threading.Thread(target=repeat, args=(call, source), daemon=True).start()
        time.sleep(float(sys.argv[2]))
    """)
    runs = []
    for run in range(20):
        copies = tmp_path / str(run)
        copies.mkdir()
        runs.append(subprocess.Popen([sys.executable, "-c", script, generated[0], str(0.01 * run), copies],
                                     stderr=subprocess.PIPE, text=True))
    ended = [(run.wait(timeout=60), run.stderr.read()) for run in runs]
    assert ended == [(0, "")] * len(runs)
    before, after = generated[0].read_bytes(), tool("set", generated[0], "--id", "*", "VPMesh.Color=ff0000")
    assert all(copy.read_bytes() in (before, after) for copy in tmp_path.glob("*/*.xml"))
    # No edit's temporary file is left: exit waited for each.
    assert not list(tmp_path.glob("*/.*"))


def test_a_load_open_across_fork_is_the_parents_alone(generated):
    expected = [item.id for item in tavex_gps.load(generated[0])]
    with open(generated[0], "rb") as file:
        for source in (generated[0], file):
            objects = tavex_gps.load(source, jobs=4, chunk_size=1024)
            first = next(objects).id
            child = os.fork()
            if child == 0:
                # The child has none of the load's threads: it raises, and closing does nothing.
                code = 0
                try:
                    next(objects)
                    code = 1
                except tavex_gps.Error as error:
                    code = 0 if str(error) == "the load was opened before fork()" else 2
                objects.close()
                del objects
                if [item.id for item in tavex_gps.load(generated[0], jobs=4)] != expected:
                    code = 3
                os._exit(code)
            _, status = os.waitpid(child, 0)
            assert os.waitstatus_to_exitcode(status) == 0
            assert [first] + [item.id for item in objects] == expected

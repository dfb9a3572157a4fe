#!/usr/bin/python3
"""Prints one BENCH line per pair of benchmarks BM_<name>_ours / BM_<name>_ref
(median real time of the repetitions, then the figures such as peak_MiB that
both report), and an INFO line for each benchmark without a partner."""
import json
import re
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def main(paths):
    times = {}
    extra = {}
    pipelines = {}
    loads = {}
    calibrations = {}
    soaks = {}
    strips = {}
    for path in paths:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("aggregate_name", "median") != "median":
                continue
            name = b.get("run_name", b["name"])
            times[name] = b["real_time"] * UNIT_MS[b.get("time_unit", "ns")]
            extra[name] = {k: v for k, v in b.items() if k.startswith("peak_") or k.endswith("_MiB")}
            soak = re.match(r"^BM_(soak_[a-z0-9]+)", name)
            if soak and "mb_per_cycle" in b:
                soaks[soak.group(1)] = (name, b)
            pipeline = re.match(r"^BM_(pipeline_\w+)$", name)
            if pipeline and "processed_fps" in b:
                pipelines[pipeline.group(1)] = b
            settings = re.match(r"^BM_settings_calibrations/(\d+)$", name)
            if settings and b.get("keys"):
                # One thread and no I/O: processor time, as for record loads.
                cpu = b["cpu_time"] * UNIT_MS[b.get("time_unit", "ns")]
                calibrations[int(settings.group(1))] = (name, b["keys"], cpu)
            strip = re.match(r"^BM_strip/(\d+)", name)
            if strip and "first_start_s" in b:
                strips[int(strip.group(1))] = (name, b)
            load = re.match(r"^BM_records_load_(\w+)/\d+$", name)
            if load and b.get("objects"):
                # One thread and no I/O: its processor time, which a busy
                # machine does not stretch.
                cpu = b["cpu_time"] * UNIT_MS[b.get("time_unit", "ns")]
                loads[name] = (load.group(1), b["objects"], cpu)
    # A pipeline without a reference prints its own figures.
    for label, b in sorted(pipelines.items()):
        print("BENCH %s processed_fps=%.1f displayed_fps=%.1f dropped=%d peak_mb=%.0f allocs_per_frame=%.1f"
              % (label, b["processed_fps"], b["displayed_fps"], b["dropped"], b["peak_mb"],
                 b.get("allocs_per_frame", float("nan"))))
        times.pop("BM_" + label, None)
    # A soak prints what each cycle leaves behind (slopes after its warm-up)
    # and the window thread's longest pause, medians of the repetitions.
    for label, (name, b) in sorted(soaks.items()):
        times.pop(name, None)
        print("BENCH %s fds_per_cycle=%.2f threads_per_cycle=%.2f mb_per_cycle=%.3f rss_mb_per_cycle=%.3f"
              " longest_pause_ms=%.0f cycles=%d"
              % (label, b["fds_per_cycle"], b["threads_per_cycle"], b["mb_per_cycle"], b.get("rss_mb_per_cycle", 0.0),
                 b["longest_pause_ms"], b["cycles"]))
    # Record loads print the time per 1000 objects.
    for name, (source, objects, cpu) in sorted(loads.items()):
        times.pop(name, None)
        print("BENCH records_load objects=%d ms_per_1000=%.3f source=%s" % (objects, cpu * 1000.0 / objects, source))
    # The settings file of 1,000 and of 10,000 calibrations: the time per
    # key written, and how much longer the larger file takes in all.
    if 1000 in calibrations and 10000 in calibrations:
        (small, small_keys, small_ms), (large, large_keys, large_ms) = calibrations[1000], calibrations[10000]
        print("BENCH settings_calibrations per_key_1000_us=%.3f per_key_10000_us=%.3f ratio_total=%.2f"
              % (small_ms * 1000.0 / small_keys, large_ms * 1000.0 / large_keys, large_ms / small_ms))
        times.pop(small, None)
        times.pop(large, None)
    # The thumbnail strip on folders of 1,000, 10,000 and 100,000 pictures: a
    # line of figures per size, and how each grows from the smallest folder
    # to each larger one (a ratio), with the limits the largest holds: its
    # first rows within a second, its peak within 1.5 times that at 10,000
    # plus 50 MB, its idle cost without notification within twice that at
    # 1,000.
    strip_figures = ["first_row_s", "first_start_s", "cached_row_s", "second_start_s", "decode_all_s", "sweep_s",
                     "scroll_ms", "click_ms", "peak_mb", "entry_bytes", "idle_check_us", "full_look_ms",
                     "scan_look_ms", "idle_cpu_pct", "unnotified_cpu_pct", "notice_ms"]
    for count, (name, b) in sorted(strips.items()):
        times.pop(name, None)
        print("BENCH strip_%d " % count + " ".join("%s=%.3f" % (k, b.get(k, float("nan"))) for k in strip_figures))
    for larger in (10000, 100000):
        if 1000 in strips and larger in strips:
            small, large = strips[1000][1], strips[larger][1]
            print("BENCH strip_growth_%d " % larger + " ".join(
                "%s=%.2f" % (k.rsplit("_", 1)[0] + "_ratio",
                             large.get(k, 0) / small[k] if small.get(k) else float("nan"))
                for k in strip_figures))
    if 10000 in strips and 100000 in strips:
        mid, top, small = strips[10000][1], strips[100000][1], strips.get(1000, (None, {}))[1]
        peak_limit = 1.5 * mid["peak_mb"] + 50
        idle_limit = 2 * small.get("unnotified_cpu_pct", float("nan"))
        print("BENCH strip_limits_100000 first_row_s=%.3f cached_row_s=%.3f (limit 1) peak_mb=%.1f (limit %.1f) "
              "click_ms=%.1f (limit 200) unnotified_cpu_pct=%.3f (limit %.3f) %s"
              % (top["first_row_s"], top["cached_row_s"], top["peak_mb"], peak_limit, top["click_ms"],
                 top["unnotified_cpu_pct"], idle_limit,
                 "held" if top["first_row_s"] <= 1 and top["cached_row_s"] <= 1 and top["peak_mb"] <= peak_limit
                 and top["click_ms"] <= 200 and top["unnotified_cpu_pct"] <= idle_limit else "NOT HELD"))
    # The histogram panel's paint prints its own time.
    if "BM_histogram_paint" in times:
        print("BENCH histogram_paint paint_us=%.1f" % (times.pop("BM_histogram_paint") * 1000.0))
    done = set()
    for name in sorted(times):
        m = re.match(r"^BM_(.+)_ours(/.*)?$", name)
        if not m:
            continue
        ref = "BM_%s_ref%s" % (m.group(1), m.group(2) or "")
        if ref not in times:
            continue
        label = m.group(1) + (m.group(2) or "")
        ours, theirs = times[name], times[ref]
        line = "BENCH %s ours_ms=%.3f ref_ms=%.3f ratio=%.3f" % (label, ours, theirs, ours / theirs)
        # Figures both sides report (peak memory, say) follow, ours first.
        for key in sorted(set(extra[name]) & set(extra[ref])):
            line += " ours_%s=%s ref_%s=%s" % (key, extra[name][key], key, extra[ref][key])
        print(line)
        done.update((name, ref))
    for name in sorted(set(times) - done):
        info = " ".join("%s=%s" % kv for kv in sorted(extra[name].items()))
        print("INFO %s ms=%.3f %s" % (name, times[name], info))


if __name__ == "__main__":
    main(sys.argv[1:])

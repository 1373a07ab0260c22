"""The report's tables, in markdown."""

MIB = 1 << 20


def mbps(size_bytes, seconds):
    return size_bytes / seconds / 1e6


def fmt(x, digits=0):
    return f"{x:,.{digits}f}"


def markdown_table(title, header, rows):
    """A titled markdown table: the title, a blank line, the header row, the rule, the rows."""
    lines = [title, "", "| " + " | ".join(header) + " |", "|---" * len(header) + "|"]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    return lines


def report_tables(results, sizes, tools, sink):
    """Throughput by wall time and by CPU time, the seconds of each, peak
    memory and the first json-demo's ratios, one row per shape and one per
    shape on one CPU. results: {Row: {tool name: Sample}}; sizes: {shape:
    bytes}."""
    names = [t.name for t in tools]

    def per_tool(cell, rows=None):
        """One line per row, one cell per tool: cell(row, Sample), or "-" where the tool sat out."""
        return [[row.label()] + [cell(row, res[n]) if n in res else "-" for n in names]
                for row, res in results.items() if rows is None or row in rows]

    target = "a file" if sink == "file" else "/dev/null"
    lines = markdown_table(f"Throughput, MB/s of input by wall time (median), output to {target}:",
                           ["shape"] + names, per_tool(lambda row, s: fmt(mbps(sizes[row.shape], s.wall))))
    lines += [""] + markdown_table(
        f"Throughput, MB/s of input by CPU time (user + system, every thread; median), output to {target}:",
        ["shape"] + names, per_tool(lambda row, s: fmt(mbps(sizes[row.shape], s.cpu))))
    lines += [""] + markdown_table("Seconds, wall / CPU (median):", ["shape"] + names,
                                   per_tool(lambda row, s: f"{s.wall:.3f} / {s.cpu:.3f}"))
    # The one-CPU rows only repeat the any-CPU figures of a one-thread
    # program; a program with threads shows its memory on each set of CPUs.
    shown = [row for row in results if row.cpu is None or not isinstance(row.cpu, int)]
    lines += [""] + markdown_table("Peak RSS, MiB (on any CPU, and on each set of CPUs):", ["shape"] + names,
                                   per_tool(lambda row, s: fmt(s.rss / 1024, 1), shown))
    demos = [t.name for t in tools if t.is_demo]
    if demos:
        ours = demos[0]
        others = [n for n in names if n != ours]
        rows = []
        for row, res in results.items():
            if ours not in res:
                continue
            mine = res[ours]
            rows.append([row.label(), f"{mine.wall:.3f} / {mine.cpu:.3f}"]
                        + [f"{res[p].wall / mine.wall:.2f} / {res[p].cpu / mine.cpu:.2f}" if p in res else "-"
                           for p in others])
        lines += [""] + markdown_table(
            f"{ours}'s speed over each other tool's, by wall time / by CPU time (above 1: {ours} is faster):",
            ["shape", f"{ours} s"] + others, rows)
    return lines


def error_path_table(results, messages, demos):
    """Messages per second of every json-demo build on the error shapes, and
    the first build's speed over each other's. results: {Row: {name: Sample}}."""
    names = [t.name for t in demos]
    rows = []
    for row, res in results.items():
        count = messages[row.shape]
        line = [row.label(), fmt(count)]
        line += [fmt(count / res[n].wall) if n in res else "-" for n in names]
        first = res.get(names[0])
        line += [f"{res[n].wall / first.wall:.2f} / {res[n].cpu / first.cpu:.2f}" if first and n in res else "-"
                 for n in names[1:]]
        rows.append(line)
    header = (["shape", "messages"] + [f"{n} messages/s" for n in names]
              + [f"{names[0]} over {n} (wall / CPU)" for n in names[1:]])
    return markdown_table("The error path: messages per second by wall time (median), output to /dev/null:",
                          header, rows)

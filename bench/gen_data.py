#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Deterministic benchmark data for Brenvik (standard library only).

  gen_data.py addresses OUT [--lines N] [--dup-rate R] [--seed S] [--sorted]
      one address per line, LF line ends; domains follow a skewed (Zipf-like) distribution over
      a few large providers and many small domains; R of the lines repeat an earlier address.
  gen_data.py csv OUT [--lines N] [--seed S]
      multi-column records: address,first name,last name,zip code
  gen_data.py text OUT [--bytes N] [--seed S]
      raw text (prose, mail headers, HTML fragments) of exactly N bytes with addresses in many
      surroundings and letter cases, about one '@' per 250 bytes, some of them in no address
  gen_data.py log OUT [--bytes N] [--seed S]
      server-log-like lines of exactly N bytes: web access and mail log records with client
      IPv4 addresses (some with ports, some lines with two or none), host names, timestamps,
      version numbers and decimals (dots that are no address), and a few near-misses (999.1.2.3)

The same arguments always give the same bytes.
"""
import argparse
import random
import sys

FIRST = ("james mary john patricia robert jennifer michael linda william elizabeth david barbara richard "
         "susan joseph jessica thomas sarah charles karen chris nancy daniel lisa matthew betty anthony "
         "margaret mark sandra donald ashley steven kimberly paul emily andrew donna joshua michelle kenneth "
         "dorothy kevin carol brian amanda george melissa edward deborah ronald stephanie timothy rebecca "
         "jason sharon jeffrey laura ryan cynthia jacob kathleen gary amy nicholas angela eric shirley "
         "jonathan anna stephen brenda larry pamela justin emma scott nicole brandon helen benjamin samantha "
         "samuel katherine gregory christine frank debra alexander rachel raymond carolyn patrick janet").split()
LAST = ("smith johnson williams brown jones garcia miller davis rodriguez martinez hernandez lopez gonzalez "
        "wilson anderson thomas taylor moore jackson martin lee perez thompson white harris sanchez clark "
        "ramirez lewis robinson walker young allen king wright scott torres nguyen hill flores green adams "
        "nelson baker hall rivera campbell mitchell carter roberts gomez phillips evans turner diaz parker "
        "cruz edwards collins reyes stewart morris morales murphy cook rogers gutierrez ortiz morgan cooper "
        "peterson bailey reed kelly howard ramos kim cox ward richardson watson brooks chavez wood james").split()
PROVIDERS = [("gmail.com", 0.28), ("yahoo.com", 0.12), ("hotmail.com", 0.09), ("aol.com", 0.05),
             ("outlook.com", 0.04), ("comcast.net", 0.025), ("icloud.com", 0.02), ("msn.com", 0.015),
             ("live.com", 0.015), ("sbcglobal.net", 0.01)]
TLDS = ["com", "net", "org", "de", "co.uk", "fr", "info", "biz", "us", "ca"]
LETTERS = "abcdefghijklmnopqrstuvwxyz"


def small_domains(rng, count):
    domains = set()
    while len(domains) < count:
        name = "".join(rng.choice(LETTERS) for _ in range(rng.randint(6, 14)))
        domains.add(name + "." + rng.choice(TLDS))
    return sorted(domains)


class DomainPicker:
    """Providers by their share; the rest over small domains with Zipf-like weights."""

    def __init__(self, rng, count=50000):
        self.rng = rng
        self.providers = PROVIDERS
        self.provider_share = sum(share for _, share in PROVIDERS)
        self.small = small_domains(rng, count)
        weights = [1.0 / (rank + 1) ** 0.8 for rank in range(len(self.small))]
        total = sum(weights)
        self.cumulative = []
        running = 0.0
        for w in weights:
            running += w / total
            self.cumulative.append(running)

    def pick(self):
        r = self.rng.random()
        if r < self.provider_share:
            for name, share in self.providers:
                if r < share:
                    return name
                r -= share
            return self.providers[0][0]
        x = self.rng.random()
        lo, hi = 0, len(self.cumulative) - 1
        while lo < hi:
            mid = (lo + hi) // 2
            if self.cumulative[mid] < x:
                lo = mid + 1
            else:
                hi = mid
        return self.small[lo]


def local_part(rng):
    first = rng.choice(FIRST)
    last = rng.choice(LAST)
    form = rng.randrange(6)
    if form == 0:
        return first + "." + last + str(rng.randrange(1000))
    if form == 1:
        return first[0] + "." + last + str(rng.randrange(10000))
    if form == 2:
        return first + "_" + last[:3] + str(rng.randrange(10000))
    if form == 3:
        return last + "_" + first + str(rng.randrange(1000))
    if form == 4:
        return first + "." + last + str(rng.randrange(1950, 2010))
    return "".join(rng.choice(LETTERS) for _ in range(rng.randint(6, 12))) + str(rng.randrange(1000))


def addresses(lines, dup_rate, seed, domains=50000):
    rng = random.Random(seed)
    picker = DomainPicker(rng, domains)
    unique_count = lines - int(lines * dup_rate)
    seen = set()
    unique = []
    while len(unique) < unique_count:
        address = local_part(rng) + "@" + picker.pick()
        if address not in seen:
            seen.add(address)
            unique.append(address)
    seen = None
    result = unique + [unique[rng.randrange(unique_count)] for _ in range(lines - unique_count)]
    rng.shuffle(result)
    return result


WORDS = ("the of and to in is that for it as was with be by on not he this are or his from at which but "
         "have an they you were her she there been one all we their has would when if so no will more can "
         "out about up what some into only other time new could these two may first then do any like my now "
         "over such our man me even most made after also did many off before must well back through years "
         "much where your way down should because each just those people how too little state good very make "
         "world still own see men work long get here between both life being under never day same another "
         "know while last might us great old year since against go came right used take three office meeting "
         "invoice order price contact support newsletter unsubscribe please reply regards thanks").split()
TAGS = ("<p>", "</p>", "<br>", "<td>", "</td>", "<li>", "<div class=\"c\">", "</div>", "<b>", "</b>")


def address_in_context(rng, picker):
    address = local_part(rng) + "@" + picker.pick()
    if rng.random() < 0.1:
        address = address.upper()
    elif rng.random() < 0.1:
        address = address.capitalize()
    form = rng.randrange(7)
    if form == 0:
        return address
    if form == 1:
        return "<" + address + ">"
    if form == 2:
        return '<a href="mailto:' + address + '">' + address + "</a>"
    if form == 3:
        return '"' + rng.choice(FIRST).title() + " " + rng.choice(LAST).title() + '" <' + address + ">"
    if form == 4:
        return "(" + address + ")"
    if form == 5:
        return address + ","
    return "mailto:" + address + "."


def not_an_address(rng):
    form = rng.randrange(5)
    if form == 0:
        return "@" + rng.choice(FIRST)
    if form == 1:
        return "meet @ %d pm" % rng.randrange(1, 12)
    if form == 2:
        return rng.choice(FIRST) + "@localhost"
    if form == 3:
        return "x@y"
    return "%d@%d" % (rng.randrange(100), rng.randrange(100))


def text_segments(rng, count=50000):
    picker = DomainPicker(rng, 20000)
    segments = []
    for _ in range(count):
        words = [rng.choice(WORDS) for _ in range(rng.randint(4, 30))]
        if rng.random() < 0.1:
            words[0] = words[0].title()
        r = rng.random()
        if r < 0.30:
            words.insert(rng.randrange(len(words) + 1), address_in_context(rng, picker))
        elif r < 0.36:
            words.insert(rng.randrange(len(words) + 1), not_an_address(rng))
        if rng.random() < 0.15:
            words.insert(rng.randrange(len(words) + 1), rng.choice(TAGS))
        ending = rng.choice((". ", ". ", "! ", "? ", ".\n", ".\r\n", ":\t", ";\n\n"))
        segments.append(" ".join(words) + ending)
    return segments


def write_text(path, total, seed):
    rng = random.Random(seed)
    segments = text_segments(rng)
    written = 0
    with open(path, "w", encoding="ascii", newline="") as out:
        while written < total:
            chunk = "".join(rng.choices(segments, k=20000))[: total - written]
            out.write(chunk)
            written += len(chunk)


def ipv4(rng):
    if rng.random() < 0.3:
        return "%d.%d.%d.%d" % (rng.choice((10, 172, 192)), rng.randrange(256), rng.randrange(256), rng.randrange(256))
    return "%d.%d.%d.%d" % (rng.randint(1, 223), rng.randrange(256), rng.randrange(256), rng.randint(1, 254))


def log_lines(rng, count=50000):
    picker = DomainPicker(rng, 20000)
    paths = ["/", "/index.html", "/api/v2/items", "/static/app.min.js", "/img/logo.png", "/login", "/search?q=x"]
    agents = ["Mozilla/5.0 (X11; Linux x86_64) Gecko/20100101 Firefox/115.0",
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/120.0.6099.109",
              "curl/7.88.1", "Wget/1.21.3", "python-requests/2.31.0"]
    lines = []
    for _ in range(count):
        stamp = "2024-%02d-%02dT%02d:%02d:%02d.%03dZ" % (rng.randint(1, 12), rng.randint(1, 28), rng.randrange(24),
                                                       rng.randrange(60), rng.randrange(60), rng.randrange(1000))
        r = rng.random()
        if r < 0.6:
            line = '%s - - [%s] "GET %s HTTP/1.1" %d %d "-" "%s" rt=%d.%03d' % (
                ipv4(rng), stamp, rng.choice(paths), rng.choice((200, 200, 304, 404)), rng.randrange(100000),
                rng.choice(agents), rng.randrange(3), rng.randrange(1000))
        elif r < 0.85:
            line = "%s mail postfix/smtpd[%d]: connect from mx%d.%s[%s]:%d" % (
                stamp, rng.randrange(99999), rng.randrange(10), picker.pick(), ipv4(rng), rng.randrange(1024, 65536))
        elif r < 0.95:
            line = "%s proxy forwarded %s via %s load=%d.%02d version 3.2.%d" % (
                stamp, ipv4(rng), ipv4(rng), rng.randrange(10), rng.randrange(100), rng.randrange(20))
        else:
            line = "%s warn bad peer %d.%d.%d.%d build 1.2.3 cpu 0.%d" % (
                stamp, rng.randint(256, 999), rng.randrange(256), rng.randrange(256), rng.randrange(256),
                rng.randrange(100))
        lines.append(line + "\n")
    return lines


def write_log(path, total, seed):
    rng = random.Random(seed)
    lines = log_lines(rng)
    written = 0
    with open(path, "w", encoding="ascii", newline="") as out:
        while written < total:
            chunk = "".join(rng.choices(lines, k=20000))[: total - written]
            out.write(chunk)
            written += len(chunk)


def write_lines(path, lines):
    with open(path, "w", encoding="ascii", newline="\n") as out:
        for start in range(0, len(lines), 100000):
            out.write("\n".join(lines[start:start + 100000]))
            out.write("\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["addresses", "csv", "text", "log"])
    parser.add_argument("out")
    parser.add_argument("--lines", type=int, default=10_000_000)
    parser.add_argument("--dup-rate", type=float, default=0.15)
    parser.add_argument("--seed", type=int, default=20240601)
    parser.add_argument("--domains", type=int, default=50000, help="small domains besides the large providers")
    parser.add_argument("--sorted", action="store_true", help="write the lines in byte order")
    parser.add_argument("--bytes", type=int, default=1 << 30, help="size of a text corpus")
    args = parser.parse_args()

    if args.kind == "text":
        write_text(args.out, args.bytes, args.seed)
        return 0
    if args.kind == "log":
        write_log(args.out, args.bytes, args.seed)
        return 0

    lines = addresses(args.lines, args.dup_rate, args.seed, args.domains)
    if args.kind == "csv":
        rng = random.Random(args.seed + 1)
        lines = ["%s,%s,%s,%05d" % (a, rng.choice(FIRST).title(), rng.choice(LAST).title(), rng.randrange(100000))
                 for a in lines]
    if args.sorted:
        lines.sort(key=lambda s: s.encode("ascii"))
    write_lines(args.out, lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())

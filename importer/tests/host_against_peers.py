#!/usr/bin/env python3
"""What plenar-importer-host prints for packages of every search-index setting, against what
python3's plistlib (the archive) and xmllint (the cell content) read in the same packages.

    host_against_peers.py HOST MAKE_WORKBOOK WORK_FOLDER

The packages are written by the engine (MAKE_WORKBOOK) with the properties set as the Document
pane sets them. Exits 77 (skipped) when xmllint is missing.
"""

import json
import plistlib
import re
import shutil
import subprocess
import sys
from pathlib import Path

TEXT_CONTENT = "kMDItemTextContent"
SEPARATOR = "\u241e"
# A character that XML cannot carry, written as this mark and four hexadecimal digits.
ESCAPE = re.compile("\uf8f0([0-9A-Fa-f]{4})")

FOUNDATION = {"NSArray", "NSMutableArray", "NSDictionary", "NSMutableDictionary", "NSString",
              "NSMutableString", "NSData", "NSMutableData", "NSDate"}


class Archive:
    """The keyed archive as plistlib reads it; archived objects other than property-list
    values stand for nothing."""

    ABSENT = object()

    def __init__(self, path):
        with open(path, "rb") as f:
            self.root = plistlib.load(f)
        assert self.root["$archiver"] == "NSKeyedArchiver"
        self.objects = self.root["$objects"]

    def class_name(self, item):
        return self.objects[item["$class"].data]["$classname"]

    def resolve(self, value):
        if isinstance(value, plistlib.UID):
            if value.data == 0:
                return self.ABSENT
            value = self.objects[value.data]
        if not isinstance(value, dict):
            return value
        name = self.class_name(value)
        if name not in FOUNDATION:
            return self.ABSENT
        if name in ("NSDictionary", "NSMutableDictionary"):
            keys = [self.resolve(k) for k in value["NS.keys"]]
            return {k: self.resolve(v) for k, v in zip(keys, value["NS.objects"])}
        if name in ("NSArray", "NSMutableArray"):
            return [self.resolve(v) for v in value["NS.objects"]]
        if name in ("NSString", "NSMutableString"):
            return self.resolve(value["NS.string"])
        return value

    def user_data(self):
        document = self.objects[self.root["$top"]["document"].data]
        assert self.class_name(document) == "TSDocument"
        user_data = self.resolve(document.get("userData", plistlib.UID(0)))
        return {} if user_data is self.ABSENT else user_data


def spotlight(user_data):
    value = user_data.get("spotlight")
    if isinstance(value, bool):
        return 1 if value else 0
    if isinstance(value, int):
        return value & 3
    if isinstance(value, float):
        return int(value) & 3
    return 3


def text_property(user_data, key):
    value = user_data.get(key)
    return value if isinstance(value, str) and value else None


class Content:
    def __init__(self, path):
        self.path = str(path)

    def xpath(self, expression):
        result = subprocess.run(["xmllint", "--xpath", expression, self.path], capture_output=True, check=True)
        out = result.stdout.decode("utf-8")
        assert out.endswith("\n"), out
        return out[:-1]

    def count(self, expression):
        return int(self.xpath(f"count({expression})"))

    def texts(self):
        """Sheet names, text cells, text results and comments, in document order."""
        found = []
        decode = lambda text: ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)
        for i in range(1, self.count("/Document/Sheet") + 1):
            found.append(decode(self.xpath(f"string(/Document/Sheet[{i}]/@Name)")))
        cells = "/Document/Sheet/Row/Cell"
        for k in range(1, self.count(cells) + 1):
            cell = f"({cells})[{k}]"
            fields = self.xpath(f"concat(count({cell}/@Type), '{SEPARATOR}', string({cell}/@Type), '{SEPARATOR}', "
                                f"string({cell}/@ResultType), '{SEPARATOR}', string({cell}/@Result), '{SEPARATOR}', "
                                f"string({cell}/@Comment), '{SEPARATOR}', count({cell}/text()))").split(SEPARATOR)
            has_type, kind, result_type, result, comment, text_nodes = fields
            if has_type == "1" and kind == "string":
                found.append(decode("".join(self.xpath(f"string({cell}/text()[{t}])")
                                            for t in range(1, int(text_nodes) + 1))))
            elif has_type == "0" and result_type == "string":
                found.append(decode(result))
            found.append(decode(comment))
        return [text for text in found if text]


def expected_attributes(package):
    user_data = Archive(package / "archiv").user_data()
    bits = spotlight(user_data)
    expected = {TEXT_CONTENT: ""}
    if bits & 1:
        if author := text_property(user_data, "author"):
            expected["kMDItemAuthors"] = [author]
        if title := text_property(user_data, "title"):
            expected["kMDItemTitle"] = title
        if comments := text_property(user_data, "comments"):
            expected["kMDItemComment"] = comments
        if keywords := text_property(user_data, "keywords"):
            expected["kMDItemKeywords"] = keywords.split(" ")
    texts = []
    if bits & 2:
        for text in Content(package / "content.xml").texts():
            if text not in texts:
                texts.append(text)
    return expected, texts


def main():
    host, make, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    if not shutil.which("xmllint"):
        print("SKIP: xmllint is not installed (scripts/setup.sh installs libxml2-utils)")
        return 77
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    cases = {
        "unset": ["--spotlight", "none"],
        "nothing": ["--spotlight", "0"],
        "properties": ["--spotlight", "1"],
        "text": ["--spotlight", "2"],
        "both": ["--spotlight", "3"],
        "all-bits": ["--spotlight", "-1"],
        "typed": ["--typed"],
        "object": ["--object"],
    }
    failures = 0
    seen_keys = set()
    for name, arguments in cases.items():
        package = work / f"{name}.plenar"
        subprocess.run([make, str(package), *arguments], check=True)
        run = subprocess.run([host, str(package)], capture_output=True, check=True)
        reported = json.loads(run.stdout.decode("utf-8"))
        expected, texts = expected_attributes(package)
        attributes = dict(reported["attributes"])
        content = attributes.pop(TEXT_CONTENT)
        lines = content.split("\n") if content else []
        problems = []
        if not reported["imported"]:
            problems.append("the import failed")
        expected.pop(TEXT_CONTENT)
        if attributes != expected:
            problems.append(f"attributes {attributes} != {expected}")
        if sorted(lines) != sorted(texts):
            problems.append(f"text content {sorted(lines)} != {sorted(texts)}")
        seen_keys |= set(attributes)
        print(f"{name}: {len(attributes)} properties, {len(lines)} texts" + ("" if not problems else ": " + "; ".join(problems)))
        failures += bool(problems)
    # The fixture reaches every attribute at least once.
    if seen_keys != {"kMDItemAuthors", "kMDItemTitle", "kMDItemComment", "kMDItemKeywords"}:
        print(f"the packages reported only {sorted(seen_keys)}")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

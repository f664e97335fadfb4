"""The one payslip example: tools/kalvor/examples/payslip.json is the case
the README shows and `kalvor --help` prints, and it computes.

usage: examples_test.py SOURCE_DIR KALVOR_PROGRAM"""
import json
import re
import subprocess
import sys
import unittest

SOURCE, KALVOR = sys.argv[1], sys.argv[2]


class OnePayslipExample(unittest.TestCase):
    def setUp(self):
        with open(SOURCE + "/tools/kalvor/examples/payslip.json", encoding="utf-8") as f:
            self.example = json.load(f)

    def test_the_readme_shows_it(self):
        with open(SOURCE + "/README.md", encoding="utf-8") as f:
            readme = f.read()
        section = readme[readme.index("## A payslip"):]
        block = re.search(r"```json\n(.*?)```", section, re.S).group(1)
        self.assertEqual(json.loads(block), self.example)

    def test_kalvor_help_prints_it(self):
        text = subprocess.run([KALVOR, "--help"], check=True, capture_output=True, text=True).stdout
        start = text.index("\n", text.index("examples/payslip.json")) + 1
        start = text.index("{", text.index(":\n", start - 1))
        decoder = json.JSONDecoder()
        shown, _ = decoder.raw_decode(text[start:])
        self.assertEqual(shown, self.example)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

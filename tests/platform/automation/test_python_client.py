"""The Python client over the sample server: creation by program id,
properties as attributes, methods as calls, child objects, errors.

Run by ctest with the sample server registered in $AUTOMATION_REGISTRY and
$AUTOMATION_LIBRARY naming libautomation.so."""

import datetime
import decimal
import os
import subprocess
import sys
import unittest

from automation import AutomationError, Dispatch, free_unused_libraries


class PythonClient(unittest.TestCase):
    def setUp(self):
        self.ledger = Dispatch("AutomationSample.Ledger")

    def test_properties_of_every_type_round_trip(self):
        cases = [
            ("Name", "Loonjournaal Zoë € 😀"),
            ("Name", "\x00"),  # one zero character is a text of length one
            ("Period", 12),
            ("Rate", 1.5),
            ("Closed", True),
            ("StartDate", datetime.date(2012, 1, 31)),
            ("Balance", decimal.Decimal("1234.5678")),
        ]
        for name, value in cases:
            with self.subTest(name=name):
                setattr(self.ledger, name, value)
                self.assertEqual(getattr(self.ledger, name), value)
                self.assertIs(type(getattr(self.ledger, name)), type(value))

    def test_values_are_coerced_as_a_script_expects(self):
        self.ledger.Period = "12"
        self.assertEqual(self.ledger.Period, 12)
        self.ledger.Balance = 1.5
        self.assertEqual(self.ledger.Balance, decimal.Decimal("1.5"))
        self.ledger.Closed = 7
        self.assertIs(self.ledger.Closed, True)
        self.ledger.StartDate = "2011-01-01"
        self.assertEqual(self.ledger.StartDate, datetime.date(2011, 1, 1))
        self.ledger.StartDate = datetime.datetime(2011, 1, 1, 12, 30)
        self.assertEqual(self.ledger.StartDate, datetime.datetime(2011, 1, 1, 12, 30))
        with self.assertRaises(AutomationError) as caught:
            self.ledger.Period = "twelve"
        self.assertIn("Type mismatch", str(caught.exception))

    def test_methods_and_child_objects(self):
        rent = self.ledger.AddEntry("Rent", decimal.Decimal("950"))
        self.ledger.AddEntry("Food", 200)
        self.assertIsInstance(rent, Dispatch)
        self.assertEqual(rent.Text, "Rent")
        rent.Amount = decimal.Decimal("975.25")
        self.assertEqual(self.ledger.Entry(0).Amount, decimal.Decimal("975.25"))
        self.assertEqual(self.ledger.EntryText(1), "Food")
        self.assertEqual(self.ledger.Version, 201201)
        self.assertIsNone(self.ledger.Find("Nothing"))
        self.assertEqual(self.ledger.Find("Food").Text, "Food")
        self.ledger.Clear()
        with self.assertRaises(AutomationError):
            self.ledger.Entry(0)
        # The child keeps its record after the ledger cleared it.
        self.assertEqual(rent.Text, "Rent")

    def test_repr_names_the_program_id_and_dir_lists_the_members(self):
        self.assertRegex(repr(self.ledger), r"^<automation\.Dispatch 'AutomationSample\.Ledger' ILedger at 0x[0-9a-f]+>$")
        entry = self.ledger.AddEntry("Rent", 1)
        # A child object has no program id of its own: its interface names it.
        self.assertRegex(repr(entry), r"^<automation\.Dispatch IEntry at 0x[0-9a-f]+>$")
        members = dir(self.ledger)
        for name in ("Name", "Period", "AddEntry", "EntryText", "Clear"):
            self.assertIn(name, members)
        self.assertEqual(len(members), len(set(members)))  # a property with get and put is listed once
        self.assertIn("Text", dir(entry))
        self.assertNotIn("AddEntry", dir(entry))

    def test_a_failing_member_raises_its_description(self):
        with self.assertRaises(AutomationError) as caught:
            self.ledger.Fail("Sofinummer is ongeldig")
        self.assertEqual(caught.exception.description, "Sofinummer is ongeldig")
        self.assertEqual(caught.exception.source, "AutomationSample.Ledger")
        self.assertEqual(caught.exception.hresult, -2147352567)  # DISP_E_EXCEPTION
        self.assertEqual(caught.exception.scode, -2147418113)    # E_UNEXPECTED
        with self.assertRaises(AutomationError) as caught:
            self.ledger.Entry(3)
        self.assertIn("out of range", caught.exception.description)

    def test_unknown_members_and_classes(self):
        with self.assertRaises(AttributeError):
            self.ledger.NoSuchMember
        self.assertFalse(hasattr(self.ledger, "NoSuchMember"))
        with self.assertRaises(AttributeError):
            self.ledger.NoSuchMember = 1
        with self.assertRaises(AutomationError) as caught:
            Dispatch("AutomationSample.NoSuchClass")
        self.assertIn("Unknown program id 'AutomationSample.NoSuchClass'", caught.exception.description)
        with self.assertRaises(AutomationError):
            self.ledger.Version = 1  # read-only

    def test_names_ignore_case(self):
        self.ledger.period = 4
        self.assertEqual(self.ledger.PERIOD, 4)

    def test_everything_released_lets_the_library_go(self):
        entry = self.ledger.AddEntry("x", 1)
        del entry
        self.ledger = None
        self.assertGreaterEqual(free_unused_libraries(), 1)


class LibraryLookup(unittest.TestCase):
    def run_import(self, library):
        environment = dict(os.environ, AUTOMATION_LIBRARY=library)
        return subprocess.run([sys.executable, "-c", "import automation; print(automation.Dispatch)"],
                              env=environment, capture_output=True, text=True)

    def test_a_folder_will_do(self):
        folder = os.path.dirname(os.environ["AUTOMATION_LIBRARY"])
        self.assertEqual(self.run_import(folder).returncode, 0)

    def test_a_wrong_setting_is_a_clear_error(self):
        result = self.run_import("/nonexistent/libautomation.so")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("libautomation.so not found (set AUTOMATION_LIBRARY)", result.stderr)
        self.assertIn("/nonexistent/libautomation.so", result.stderr)


if __name__ == "__main__":
    unittest.main()

"""Automation objects from Python, over libautomation.so (ctypes, no build
step).

    from automation import Dispatch
    ledger = Dispatch("AutomationSample.Ledger")
    ledger.Period = 3                      # property put
    ledger.Period                          # property get -> 3
    entry = ledger.AddEntry("Rent", Decimal("950.00"))   # method -> object
    ledger.EntryText(0)                    # get with an argument -> "Rent"

Values: None <-> EMPTY, bool <-> BOOL, int <-> I4, float <-> R8, str <-> BSTR,
decimal.Decimal <-> CY (exact, four decimals), datetime.date/datetime <->
DATE (a whole day reads as a date, else a datetime), objects <-> DISPATCH
(an empty object reads as None). A failing call raises AutomationError with
the server's description; an unknown member raises AttributeError.

Objects are apartment-threaded: use each on the thread that created it.
"""

from __future__ import annotations

import ctypes
import datetime
import decimal
from typing import Any, Dict, List, Optional, Tuple, Union

from . import _native as n

#: What a member takes and gives: the Python forms of the automation values.
Value = Union[None, bool, int, float, str, decimal.Decimal, datetime.date, datetime.datetime, "Dispatch"]

__all__ = ["Dispatch", "AutomationError", "free_unused_libraries"]

_EPOCH = datetime.datetime(1899, 12, 30)
_INT32 = range(-2**31, 2**31)
_CY_LIMIT = 2**63


class AutomationError(Exception):
    """A failed automation call: hresult (the status, as a signed 32-bit
    number), scode (a failing member's own status, else the same),
    description and source as the server gave them."""

    def __init__(self, hresult: int, description: str, source: str = "", scode: Optional[int] = None) -> None:
        super().__init__(description)
        self.hresult = hresult
        self.scode = hresult if scode is None else scode
        self.description = description
        self.source = source


def _last_error() -> AutomationError:
    return AutomationError(n.automation_error_code(),
                           (n.automation_error_description() or b"").decode("utf-8", "replace"),
                           (n.automation_error_source() or b"").decode("utf-8", "replace"),
                           n.automation_error_scode())


def free_unused_libraries() -> int:
    """Unloads server libraries with no live objects; returns how many."""
    return n.automation_free_unused_libraries()


# ---- values -----------------------------------------------------------------

def _to_variant(value: Value, target: n.VARIANT) -> None:
    """Fills a fresh VARIANT from a Python value; the caller clears it."""
    if value is None:
        target.vt = n.VT_EMPTY
    elif isinstance(value, bool):
        target.vt, target.boolVal = n.VT_BOOL, -1 if value else 0
    elif isinstance(value, int):
        if value in _INT32:
            target.vt, target.lVal = n.VT_I4, value
        elif -_CY_LIMIT <= value * 10000 < _CY_LIMIT:
            target.vt, target.cyVal = n.VT_CY, value * 10000
        else:
            raise OverflowError("integer too large for an automation value: %d" % value)
    elif isinstance(value, float):
        target.vt, target.dblVal = n.VT_R8, value
    elif isinstance(value, str):
        # Straight to UTF-16, so that a zero character survives.
        data = value.encode("utf-16-le", "surrogatepass")
        text = n.SysAllocStringLen(data, len(data) // 2)
        if not text:
            raise MemoryError("cannot allocate an automation string")
        target.vt, target.pointer = n.VT_BSTR, text
    elif isinstance(value, decimal.Decimal):
        raw = int(value.scaleb(4).to_integral_value(rounding=decimal.ROUND_HALF_EVEN))
        if not -_CY_LIMIT <= raw < _CY_LIMIT:
            raise OverflowError("amount too large for Currency: %s" % value)
        target.vt, target.cyVal = n.VT_CY, raw
    elif isinstance(value, datetime.datetime):
        target.vt, target.dblVal = n.VT_DATE, _date_number(value)
    elif isinstance(value, datetime.date):
        target.vt, target.dblVal = n.VT_DATE, float((value - _EPOCH.date()).days)
    elif isinstance(value, Dispatch):
        n.automation_add_ref(value._pointer)
        target.vt, target.pointer = n.VT_DISPATCH, value._pointer
    else:
        raise TypeError("no automation type for %s" % type(value).__name__)


def _date_number(moment: datetime.datetime) -> float:
    delta = moment - _EPOCH
    days = delta.days
    fraction = (delta.seconds + delta.microseconds / 1e6) / 86400.0
    # Before the epoch the time of day counts away from zero.
    return days - fraction if days < 0 and fraction else days + fraction


def _date_value(number: float) -> Union[datetime.date, datetime.datetime]:
    days = int(number)  # toward zero
    fraction = abs(number - days)
    day = _EPOCH.date() + datetime.timedelta(days=days)
    seconds = round(fraction * 86400)
    if seconds == 0 or seconds >= 86400:
        return day
    return datetime.datetime.combine(day, datetime.time()) + datetime.timedelta(seconds=seconds)


def _from_variant(variant: n.VARIANT) -> Value:
    """The Python value of a VARIANT the caller owns and clears after."""
    vt = variant.vt
    if vt in (n.VT_EMPTY, n.VT_NULL):
        return None
    if vt == n.VT_I4:
        return variant.lVal
    if vt == n.VT_R8:
        return variant.dblVal
    if vt == n.VT_BOOL:
        return variant.boolVal != 0
    if vt == n.VT_CY:
        return decimal.Decimal(variant.cyVal).scaleb(-4)
    if vt == n.VT_DATE:
        return _date_value(variant.dblVal)
    if vt == n.VT_BSTR:
        if not variant.pointer:
            return ""
        size = n.SysStringByteLen(variant.pointer)
        return ctypes.string_at(variant.pointer, size).decode("utf-16-le", "replace")
    if vt in (n.VT_DISPATCH, n.VT_UNKNOWN):
        if not variant.pointer:
            return None
        n.automation_add_ref(variant.pointer)
        return Dispatch._adopt(variant.pointer)
    raise TypeError("unsupported automation type %d" % vt)


# ---- objects ------------------------------------------------------------------

class _Member:
    """A method, or a property read with arguments, of one object."""

    def __init__(self, owner: Dispatch, name: str) -> None:
        self._owner, self._name = owner, name

    def __call__(self, *args: Value) -> Value:
        return self._owner._invoke(self._name, n.DISPATCH_METHOD | n.DISPATCH_PROPERTYGET, args)

    def __repr__(self) -> str:
        return "<automation member %s of %r>" % (self._name, self._owner)


class Dispatch:
    """An automation object. Dispatch("Prog.Id") or Dispatch("{class id}")
    creates one; members read, write and call like attributes."""

    __slots__ = ("_pointer", "_kinds", "_prog_id", "_names")

    _pointer: Optional[int]
    _kinds: Dict[str, Optional[Tuple[int, int]]]
    _prog_id: Optional[str]
    _names: Optional[Tuple[str, List[str]]]

    def __init__(self, prog_id: str) -> None:
        pointer = ctypes.c_void_p()
        object.__setattr__(self, "_kinds", {})
        object.__setattr__(self, "_pointer", None)
        object.__setattr__(self, "_prog_id", prog_id)
        object.__setattr__(self, "_names", None)
        if n.automation_create(prog_id.encode("utf-8"), ctypes.byref(pointer)) < 0:
            raise _last_error()
        object.__setattr__(self, "_pointer", pointer.value)

    @classmethod
    def _adopt(cls, pointer: int) -> Dispatch:
        self = cls.__new__(cls)
        object.__setattr__(self, "_kinds", {})
        object.__setattr__(self, "_pointer", pointer)
        object.__setattr__(self, "_prog_id", None)
        object.__setattr__(self, "_names", None)
        return self

    def _described_names(self) -> Tuple[str, List[str]]:
        """The interface's name and its members' names ("", [] when the
        object does not say)."""
        if self._names is None:
            names: Tuple[str, List[str]] = ("", [])
            interface, members = ctypes.c_void_p(), ctypes.c_void_p()
            if self._pointer and n.automation_describe_names(self._pointer, ctypes.byref(interface),
                                                             ctypes.byref(members)) >= 0:
                try:
                    names = (ctypes.string_at(interface.value).decode("utf-8", "replace"),
                             ctypes.string_at(members.value).decode("utf-8", "replace").split())
                finally:
                    n.automation_free(interface.value)
                    n.automation_free(members.value)
            object.__setattr__(self, "_names", names)
        assert self._names is not None
        return self._names

    def __dir__(self) -> List[str]:
        return sorted(set(object.__dir__(self)) | set(self._described_names()[1]))

    def __del__(self) -> None:
        pointer = getattr(self, "_pointer", None)
        if pointer:
            object.__setattr__(self, "_pointer", None)
            try:
                n.automation_release(pointer)
            except Exception:  # the interpreter is shutting down
                pass

    def _invoke(self, name: str, flags: int, args: Tuple[Value, ...]) -> Value:
        count = len(args)
        values = (n.VARIANT * max(count, 1))()
        result = n.VARIANT()
        try:
            for value, slot in zip(args, values):
                _to_variant(value, slot)
            status = n.automation_invoke(self._pointer, name.encode("utf-8"), flags, values, count,
                                         ctypes.byref(result))
            if status < 0:
                error = _last_error()
                if status == n.DISP_E_UNKNOWNNAME:
                    raise AttributeError(error.description)
                raise error
            return _from_variant(result)
        finally:
            for slot in values:
                n.VariantClear(ctypes.byref(slot))
            n.VariantClear(ctypes.byref(result))

    def _describe(self, name: str) -> Optional[Tuple[int, int]]:
        """(kinds, parameter count), or None when the object does not say."""
        if name not in self._kinds:
            kinds, count = ctypes.c_uint16(), ctypes.c_uint32()
            status = n.automation_describe(self._pointer, name.encode("utf-8"), ctypes.byref(kinds),
                                           ctypes.byref(count))
            if status == n.DISP_E_UNKNOWNNAME:
                raise AttributeError(_last_error().description)
            self._kinds[name] = (kinds.value, count.value) if status >= 0 else None
        return self._kinds[name]

    def __getattr__(self, name: str) -> Any:
        if name.startswith("_"):
            raise AttributeError(name)
        described = self._describe(name)
        if described is None:
            try:
                return self._invoke(name, n.DISPATCH_PROPERTYGET, ())
            except AutomationError as error:
                if error.hresult in (n.DISP_E_MEMBERNOTFOUND, n.DISP_E_BADPARAMCOUNT):
                    return _Member(self, name)
                raise
        kinds, count = described
        if kinds & n.DISPATCH_PROPERTYGET and count == 0:
            return self._invoke(name, n.DISPATCH_PROPERTYGET, ())
        if kinds & (n.DISPATCH_METHOD | n.DISPATCH_PROPERTYGET):
            return _Member(self, name)
        raise AttributeError("%s can only be written" % name)

    def __setattr__(self, name: str, value: Value) -> None:
        if name.startswith("_"):
            raise AttributeError("cannot set %s" % name)
        self._invoke(name, n.DISPATCH_PROPERTYPUT, (value,))

    def __repr__(self) -> str:
        interface = self._described_names()[0]
        what = " ".join(part for part in (repr(self._prog_id) if self._prog_id else "", interface) if part)
        return "<automation.Dispatch %s at 0x%x>" % (what or "object", self._pointer or 0)

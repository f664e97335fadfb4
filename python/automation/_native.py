"""The ctypes binding of libautomation.so: finding the library, the VARIANT
layout and the signatures of the C late-binding interface."""

import ctypes
import ctypes.util
import os

VT_EMPTY, VT_NULL, VT_I4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_DISPATCH = 0, 1, 3, 5, 6, 7, 8, 9
VT_BOOL, VT_UNKNOWN = 11, 13

DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT = 1, 2, 4

E_NOTIMPL = -2147467263          # 0x80004001
DISP_E_MEMBERNOTFOUND = -2147352573  # 0x80020003
DISP_E_UNKNOWNNAME = -2147352570     # 0x80020006
DISP_E_BADPARAMCOUNT = -2147352562   # 0x8002000E

LIBRARY_NAME = "libautomation.so"


class _Value(ctypes.Union):
    _fields_ = [
        ("lVal", ctypes.c_int32),
        ("dblVal", ctypes.c_double),
        ("boolVal", ctypes.c_int16),
        ("cyVal", ctypes.c_int64),
        ("pointer", ctypes.c_void_p),
        ("record", ctypes.c_void_p * 2),
    ]


class VARIANT(ctypes.Structure):
    _anonymous_ = ("value",)
    _fields_ = [
        ("vt", ctypes.c_uint16),
        ("reserved1", ctypes.c_uint16),
        ("reserved2", ctypes.c_uint16),
        ("reserved3", ctypes.c_uint16),
        ("value", _Value),
    ]


assert ctypes.sizeof(VARIANT) == 24, "VARIANT layout differs from libautomation's"


def _candidates():
    """Where to look: $AUTOMATION_LIBRARY (the file or its folder) when set,
    and then nowhere else; otherwise beside this package, then the library
    path."""
    explicit = os.environ.get("AUTOMATION_LIBRARY")
    if explicit:
        yield os.path.join(explicit, LIBRARY_NAME) if os.path.isdir(explicit) else explicit
        return
    here = os.path.dirname(os.path.abspath(__file__))
    yield os.path.join(here, LIBRARY_NAME)
    yield LIBRARY_NAME
    found = ctypes.util.find_library("automation")
    if found:
        yield found


def _load():
    errors = []
    for candidate in _candidates():
        if os.sep in candidate and not os.path.exists(candidate):
            errors.append(candidate + ": no such file")
            continue
        try:
            return ctypes.CDLL(candidate)
        except OSError as error:
            errors.append(str(error))
    raise ImportError("libautomation.so not found (set AUTOMATION_LIBRARY): " + "; ".join(errors))


lib = _load()

_HRESULT = ctypes.c_int32
_P = ctypes.c_void_p
_PVARIANT = ctypes.POINTER(VARIANT)


def _declare(name, restype, *argtypes):
    function = getattr(lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


automation_create = _declare("automation_create", _HRESULT, ctypes.c_char_p, ctypes.POINTER(_P))
automation_invoke = _declare("automation_invoke", _HRESULT, _P, ctypes.c_char_p, ctypes.c_uint16,
                             _PVARIANT, ctypes.c_uint32, _PVARIANT)
automation_describe = _declare("automation_describe", _HRESULT, _P, ctypes.c_char_p,
                               ctypes.POINTER(ctypes.c_uint16), ctypes.POINTER(ctypes.c_uint32))
automation_describe_names = _declare("automation_describe_names", _HRESULT, _P, ctypes.POINTER(ctypes.c_void_p),
                                     ctypes.POINTER(ctypes.c_void_p))
automation_free = _declare("automation_free", None, ctypes.c_void_p)
automation_error_code = _declare("automation_error_code", _HRESULT)
automation_error_scode = _declare("automation_error_scode", _HRESULT)
automation_error_description = _declare("automation_error_description", ctypes.c_char_p)
automation_error_source = _declare("automation_error_source", ctypes.c_char_p)
automation_add_ref = _declare("automation_add_ref", ctypes.c_uint32, _P)
automation_release = _declare("automation_release", ctypes.c_uint32, _P)
automation_free_unused_libraries = _declare("automation_free_unused_libraries", ctypes.c_uint32)
VariantClear = _declare("VariantClear", _HRESULT, _PVARIANT)
SysAllocStringLen = _declare("SysAllocStringLen", _P, ctypes.c_char_p, ctypes.c_uint32)
SysStringByteLen = _declare("SysStringByteLen", ctypes.c_uint32, _P)

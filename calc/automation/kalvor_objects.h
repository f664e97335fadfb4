#pragma once
// The automation objects of Kalvor inside the library: the calculation
// object and the wrappers of components and collections, and the type
// library that lists their classes.
//
// Every wrapper holds its engine object by shared pointer: a wrapper kept
// after Clear, or after its calculation object was released, still reads
// what its component last held and never points at freed memory. A wrapper
// made directly by class id holds nothing; its members fail cleanly.

#include <memory>

#include "calc/engine/zorb_lb.h"
#include "calc/automation/kalvor_interfaces.h"
#include "platform/automation/server/type_library.h"
#include "platform/automation/text.h"

// How an object converts a described value: out to the interface, in to the
// engine (Booleans are -1 / 0 outside, texts BSTRs).
#define KALVOR_OUT_Int(x) (x)
#define KALVOR_OUT_Double(x) (x)
#define KALVOR_OUT_Date(x) (x)
#define KALVOR_OUT_Bool(x) ((x) ? VARIANT_TRUE : VARIANT_FALSE)
#define KALVOR_OUT_Text(x) ::tavinor::automation::AllocBstr(x)
#define KALVOR_IN_Int(v) (v)
#define KALVOR_IN_Double(v) (v)
#define KALVOR_IN_Date(v) (v)
#define KALVOR_IN_Bool(v) ((v) != 0)
#define KALVOR_IN_Text(v) ::tavinor::automation::ToUtf8(v)

namespace tavinor::calc::automation {

using tavinor::automation::ComPtr;

// A calculation object over its own engine object (a test may hand in one of
// a derived class).
ComPtr<IKalvor> NewKalvor(std::shared_ptr<calc::TZorbLb> zorb = std::make_shared<calc::TZorbLb>());

// New wrappers; each call makes another object.
ComPtr<IVastComponent> WrapVastComponent(std::shared_ptr<calc::TVastComponent> component);
ComPtr<IRelatiefComponent> WrapRelatiefComponent(std::shared_ptr<calc::TRelatiefComponent> component);
// A relative collection: a calculation object's own or a component's base list.
ComPtr<IRelatiefComponenten> WrapRelatiefComponenten(std::shared_ptr<calc::TRelatiefComponenten> collection);
// The fixed collection of a calculation object.
ComPtr<IVasteComponenten> WrapVasteComponenten(std::shared_ptr<calc::TZorbLb> zorb);

// The class entries, for the type library.
tavinor::automation::ClassEntry KalvorClass();
tavinor::automation::ClassEntry VastComponentClass();
tavinor::automation::ClassEntry RelatiefComponentClass();
tavinor::automation::ClassEntry RelatiefComponentenClass();
tavinor::automation::ClassEntry VasteComponentenClass();

// Type library "Kalvor" 1.0 with its five classes in registration order.
const tavinor::automation::TypeLibrary& KalvorLibrary();

}  // namespace tavinor::calc::automation

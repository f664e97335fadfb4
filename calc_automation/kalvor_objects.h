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
#include "calc_automation/kalvor_interfaces.h"
#include "platform/automation/server/type_library.h"

namespace tavinor::calc_automation {

using automation::ComPtr;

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
automation::ClassEntry KalvorClass();
automation::ClassEntry VastComponentClass();
automation::ClassEntry RelatiefComponentClass();
automation::ClassEntry RelatiefComponentenClass();
automation::ClassEntry VasteComponentenClass();

// Type library "Kalvor" 1.0 with its five classes in registration order.
const automation::TypeLibrary& KalvorLibrary();

}  // namespace tavinor::calc_automation

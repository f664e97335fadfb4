/*
 * Appending links a component to the collection's calculation object and sets its id and group.
 * Clear and the destructors undo those links before dropping each component, so a component still
 * held elsewhere keeps no pointer to a freed collection or calculation object. Index access throws
 * std::out_of_range. Look-up by address or by (Id, Groep) scans the list in order and gives null
 * when nothing matches.
 */
#include "calc/components/component_collections.h"

#include <stdexcept>
#include <string>

#include "calc/components/relatief_component.h"
#include "calc/engine/zorb_lb.h"

namespace tavinor::calc {
namespace {

// Same message text as the automation MeldingItem uses for a bad index.
[[noreturn]] void IndexOutOfRange(int index) {
  throw std::out_of_range("Lijstindex valt buiten bereik (" + std::to_string(index) + ")");
}

}  // namespace

// --- Fixed components ------------------------------------------------------------

TVasteComponenten::~TVasteComponenten() { Clear(); }

void TVasteComponenten::Append(std::shared_ptr<TVastComponent> component) {
  // Without a calculation object the component is linked to null and its Id is left as it was.
  component->SetZorbLb(lZorbLb);
  if (lZorbLb != nullptr) component->Id = lZorbLb->VolgendeUniekeId();
  // These overwrite whatever the new object held, so a class T passed to Add cannot preset Groep
  // or BuitenNettoBruto.
  component->Groep = 0;
  component->BuitenNettoBruto = false;
  lColl.push_back(std::move(component));
}

void TVasteComponenten::Clear() {
  // Unlink first: a holder that keeps the shared pointer then sees no calculation object rather
  // than a freed one.
  for (const auto& component : lColl) component->SetZorbLb(nullptr);
  lColl.clear();
}

TVastComponent& TVasteComponenten::Item(int index) const { return *SharedItem(index); }

const std::shared_ptr<TVastComponent>& TVasteComponenten::SharedItem(int index) const {
  // With Count 3, indexes 0 … 2 pass; 3 throws "Lijstindex valt buiten bereik (3)". On an empty
  // list, Count − 1 is −1 and throws too.
  if (index < 0 || index >= Count()) IndexOutOfRange(index);
  return lColl[static_cast<std::size_t>(index)];
}

// Matches by address, so only this exact object is found, never an equal copy.
std::shared_ptr<TVastComponent> TVasteComponenten::Share(const TVastComponent& component) const {
  for (const auto& item : lColl) {
    if (item.get() == &component) return item;
  }
  return nullptr;
}

// When two components share an (Id, Groep), the earlier one in the list wins.
TVastComponent* TVasteComponenten::Find(int id, int groep) const {
  for (const auto& component : lColl) {
    if (component->Id == id && component->Groep == groep) return component.get();
  }
  return nullptr;
}

std::shared_ptr<TVastComponent> TVasteComponenten::ItemId(int id, int groep) const {
  for (const auto& component : lColl) {
    if (component->Id == id && component->Groep == groep) return component;
  }
  return nullptr;
}

double TVasteComponenten::TotaalSlnwWaarde(int slnw, bool zonderCode125) const {
  double sum = 0;
  for (const auto& component : lColl) {
    // Code-125 components are skipped only when asked; otherwise every component counts.
    if (zonderCode125 && component->ByzComponent == special_code::kNotInNormalSvwWage) continue;
    sum += component->slnwWaarde(slnw);
  }
  return sum;
}

// --- Relative components ---------------------------------------------------------

TRelatiefComponenten::~TRelatiefComponenten() { Clear(); }

TRelatiefComponent& TRelatiefComponenten::Add() {
  auto component = std::make_shared<TRelatiefComponent>();
  component->SetCollectie(this);
  component->Koppel(lZorbLb);
  // Ids are used up only when the list has a calculation object and hands out unique ids; a base
  // list leaves Id untouched.
  if (lZorbLb != nullptr && lUniekeIds) component->Id = lZorbLb->VolgendeUniekeId();
  component->Groep = 0;
  lColl.push_back(component);
  return *component;
}

void TRelatiefComponenten::Clear() {
  for (const auto& component : lColl) {
    // Both links are cleared, the calculation object and the owning list.
    component->Koppel(nullptr);
    component->SetCollectie(nullptr);
  }
  lColl.clear();
}

TRelatiefComponent& TRelatiefComponenten::Item(int index) const { return *SharedItem(index); }

const std::shared_ptr<TRelatiefComponent>& TRelatiefComponenten::SharedItem(int index) const {
  if (index < 0 || index >= Count()) IndexOutOfRange(index);
  return lColl[static_cast<std::size_t>(index)];
}

std::shared_ptr<TRelatiefComponent> TRelatiefComponenten::Share(const TRelatiefComponent& component) const {
  for (const auto& item : lColl) {
    if (item.get() == &component) return item;
  }
  return nullptr;
}

TRelatiefComponent* TRelatiefComponenten::Find(int id, int groep) const {
  for (const auto& component : lColl) {
    if (component->Id == id && component->Groep == groep) return component.get();
  }
  return nullptr;
}

std::shared_ptr<TRelatiefComponent> TRelatiefComponenten::ItemId(int id, int groep) const {
  for (const auto& component : lColl) {
    if (component->Id == id && component->Groep == groep) return component;
  }
  return nullptr;
}

double TRelatiefComponenten::TotaalSlnwWaarde(int slnw, bool aZonderBijzonder) const {
  double sum = 0;
  for (const auto& component : lColl) {
    // Only components with ByzTarief set are left out, and only when aZonderBijzonder is true.
    if (aZonderBijzonder && component->ByzTarief) continue;
    sum += component->slnwWaarde(slnw);
  }
  return sum;
}

}  // namespace tavinor::calc

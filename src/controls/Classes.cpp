/*
 * Components own the components created with them as owner. A component's destructor deletes what
 * it owns, newest first, and then leaves its owner's list. A TDestroyWatch links itself into the
 * watched component's chain of watches, and the component clears the pointer of each watch on it
 * when it is destroyed. Callers can therefore test a watch after running code that might delete
 * the component.
 */
#include <mapgame/controls/Classes.h>

#include <mapgame/controls/SysUtils.h>

#include <algorithm>

namespace mapgame {

TComponent::TComponent(TComponent* AOwner) : FOwner(AOwner) {
    if (FOwner) FOwner->FComponents.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (FOwner) {
        auto& List = FOwner->FComponents;
        List.erase(std::remove(List.begin(), List.end(), this), List.end());
    }
    for (TDestroyWatch* W = FWatches; W; W = W->FNext)
        W->FComponent = nullptr;
}

TDestroyWatch::TDestroyWatch(const TComponent* Component) : FComponent(Component) {
    if (!FComponent) return;
    auto* C = const_cast<TComponent*>(FComponent);
    FNext = C->FWatches;
    C->FWatches = this;
}

TDestroyWatch::~TDestroyWatch() {
    if (!FComponent) return;
    auto* C = const_cast<TComponent*>(FComponent);
    // Walks the chain through the link fields so the watch can be spliced out wherever it sits,
    // not only at the head.
    for (TDestroyWatch** Link = &C->FWatches; *Link; Link = &(*Link)->FNext)
        if (*Link == this) {
            *Link = FNext;
            break;
        }
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        FComponents.pop_back();
        // Cleared before the delete, so the child's destructor does not search this list for an
        // entry that has already been popped.
        Last->FOwner = nullptr;
        delete Last;
    }
}

TComponent* TComponent::GetComponent(int32_t Index) const {
    if (Index < 0 || Index >= GetComponentCount())
        throw EListError(Format("List index out of bounds (%d)", Index));
    return FComponents[static_cast<std::size_t>(Index)];
}

} // namespace mapgame

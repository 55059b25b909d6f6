// Components, ownership and small shared types.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace mapgame {

class TComponent;
class TDestroyWatch;

// A set of enumeration values, held as bits (bit n for value n).
template <typename E, std::size_t N> class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<E> Values) {
        for (E V : Values)
            Include(V);
    }
    void Include(E V) { FBits.set(static_cast<std::size_t>(V)); }
    void Exclude(E V) { FBits.reset(static_cast<std::size_t>(V)); }
    bool Contains(E V) const { return FBits.test(static_cast<std::size_t>(V)); }
    bool Empty() const { return FBits.none(); }
    void Clear() { FBits.reset(); }
    bool operator==(const TSet&) const = default;

private:
    std::bitset<N> FBits;
};

// An event that only names its sender.
using TNotifyEvent = std::function<void(TComponent* Sender)>;

// The base of everything placed on a form. A component owns the components
// created with it as owner and destroys them, last created first, when it is
// destroyed itself. A component destroyed on its own leaves its owner's list.
class TComponent {
public:
    explicit TComponent(TComponent* AOwner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return FOwner; }
    const std::string& GetName() const { return FName; }
    void SetName(std::string AName) { FName = std::move(AName); }
    int32_t GetComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    TComponent* GetComponent(int32_t Index) const;

    // Called once the component and its siblings have all been built from
    // stored settings and references between them are resolved.
    virtual void Loaded() {}

protected:
    // Destroys the owned components, last created first. A derived class
    // whose parts its components use calls this at the start of its own
    // destructor, while those parts still exist.
    void DestroyComponents();

private:
    friend class TDestroyWatch;
    TComponent* FOwner;
    std::string FName;
    std::vector<TComponent*> FComponents;
    TDestroyWatch* FWatches = nullptr; // the watches on this component
};

// Watches a component for its destruction while the watch exists, such as
// around an event that may destroy its sender. Code that fires the event
// touches the component afterwards only while Destroyed() is false.
// Allocates nothing; watches nest freely (one a call frame).
class TDestroyWatch {
public:
    explicit TDestroyWatch(const TComponent* Component);
    ~TDestroyWatch();
    TDestroyWatch(const TDestroyWatch&) = delete;
    TDestroyWatch& operator=(const TDestroyWatch&) = delete;

    // True once the component has been destroyed (or when none was given).
    bool Destroyed() const { return FComponent == nullptr; }

private:
    friend class TComponent;
    const TComponent* FComponent;
    TDestroyWatch* FNext = nullptr;
};

} // namespace mapgame

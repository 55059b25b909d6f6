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
    // A set holding exactly the given values.
    TSet(std::initializer_list<E> Values) {
        for (E V : Values)
            Include(V);
    }
    // Adds V; a value of N or above raises std::out_of_range.
    void Include(E V) { FBits.set(static_cast<std::size_t>(V)); }
    // Removes V (a value of N or above raises std::out_of_range).
    void Exclude(E V) { FBits.reset(static_cast<std::size_t>(V)); }
    // True when V is in the set (a value of N or above raises std::out_of_range).
    bool Contains(E V) const { return FBits.test(static_cast<std::size_t>(V)); }
    // True when the set holds no value.
    bool Empty() const { return FBits.none(); }
    // Removes every value.
    void Clear() { FBits.reset(); }
    // True when both sets hold the same values.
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
    // Makes a component owned by AOwner, which then destroys it with itself;
    // with nullptr the component is owned by nobody and its creator destroys it.
    explicit TComponent(TComponent* AOwner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The component that owns this one, or nullptr.
    TComponent* GetOwner() const { return FOwner; }
    // The component's name as stored; empty unless set.
    const std::string& GetName() const { return FName; }
    // Sets the name; it is not checked against other components' names.
    void SetName(std::string AName) { FName = std::move(AName); }
    // How many components this one owns now.
    int32_t GetComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    // The owned component at Index (0 is the first created, up to
    // GetComponentCount() - 1). Any other index raises EListError, its
    // message naming the index.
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
    // Starts watching Component; with nullptr, Destroyed() is true at once.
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

// Components, ownership, streams and small shared types.
#pragma once

#include "mapgame/controls/SysUtils.h"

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

// --- Streams ----------------------------------------------------------------

// Stream failures. EReadError and EWriteError are what ReadBuffer and
// WriteBuffer raise when fewer bytes than asked for could be moved;
// EFOpenError is raised when a file cannot be opened or created, naming the
// file and the system's reason.
class EStreamError : public Exception {
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};
// A read that got fewer bytes than asked for ("Stream read error").
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
    using EStreamError::EStreamError;
};
// A write that put fewer bytes than asked for ("Stream write error").
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};

// What a seek's offset counts from: the start, the position, the end.
enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position. Counts, positions and sizes are in
// bytes.
class TStream {
public:
    TStream() = default;
    virtual ~TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Moves up to Count bytes from the position on and advances it by as
    // many; returns how many were moved (0 at the end of the stream or for
    // Count <= 0), or -1 on a failure of the system (errno tells which).
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    // Moves up to Count bytes from Buffer to the position on and advances
    // it by as many; returns how many were moved, or -1 on a failure of the
    // system (errno tells which).
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    // Sets the position relative to the start, the position or the end and
    // returns the new position; raises EStreamError where it cannot.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    // Cuts or extends the stream to Size bytes (EStreamError on failure).
    virtual void SetSize(int64_t Size) = 0;

    // Exactly Count bytes, or EReadError / EWriteError.
    void ReadBuffer(void* Buffer, int64_t Count);
    // Writes exactly Count bytes, or raises EWriteError.
    void WriteBuffer(const void* Buffer, int64_t Count);

    // The position, in bytes from the start.
    int64_t GetPosition() { return Seek(0, soCurrent); }
    // Moves the position to Value bytes from the start.
    void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
    // The stream's length in bytes; the position is left as it was.
    int64_t GetSize();
};

// TFileStream's modes: create (a new, empty file, replacing any), or open
// an existing file to read, to write or both.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;      // an existing file, to read
constexpr uint16_t fmOpenWrite = 0x0001;     // an existing file, to write
constexpr uint16_t fmOpenReadWrite = 0x0002; // an existing file, to read and write
// With fmCreate: only a new file, refused when anything (a link too, never
// followed) has the name; it holds the system's advisory lock, where there
// is one, while the stream lives.
constexpr uint16_t fmExclusive = 0x0004;

// A stream on a file, open from construction to destruction. Opening raises
// EFOpenError ("Cannot open file \"name\". reason", or "Cannot create
// file ..." in fmCreate mode). A file created is readable and writable.
class TFileStream : public TStream {
public:
    // Opens FileName (UTF-8) in Mode (fmCreate, fmCreate | fmExclusive,
    // fmOpenRead, fmOpenWrite, fmOpenReadWrite); raises EFOpenError when it
    // cannot. fmOpenRead takes regular files only: a folder, a device, a
    // pipe or a socket is refused at once, without reading from it.
    TFileStream(const std::string& FileName, uint16_t Mode);
    ~TFileStream() override;

    int64_t Read(void* Buffer, int64_t Count) override;
    // See TStream::Write.
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t Size) override;

    // Makes what was written durable: returns once the system has it on
    // the storage device; raises EWriteError naming the file and the
    // system's reason otherwise.
    void Flush();
    // The name the stream was opened with.
    const std::string& GetFileName() const { return FFileName; }

private:
    std::string FFileName;
    int FHandle = -1;
};

} // namespace mapgame

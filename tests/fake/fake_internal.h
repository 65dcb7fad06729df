// What the fake's parts share: the log, the chosen results and the COM object arena.
// Used only inside tests/fake/.
#pragma once

#include <map>
#include <memory>

#include "tests/fake/fake_platform.h"

namespace fake {
namespace internal {

constexpr int64_t kNaturalFailure = INT64_MIN;

// A chosen result for the call being made, if the test asked for one.
struct Choice {
  bool chosen = false;
  int64_t value = 0;
  // HRESULT calls: a negative value (or the natural failure) fails.
  bool FailsHr() const { return chosen && value < 0; }
  HRESULT Hr() const { return value == kNaturalFailure ? D3DERR_INVALIDCALL : static_cast<HRESULT>(value); }
  // BOOL, ATOM and handle calls: 0 (or the natural failure) fails.
  bool FailsZero() const { return chosen && (value == kNaturalFailure || value == 0); }
  // The result after the call acted: the chosen success value, else the actual one.
  int64_t Or(int64_t actual) const { return chosen && value != kNaturalFailure ? value : actual; }
};

// Counts the call and looks up what the test chose for it.
Choice Choose(const std::string& name, Kind kind);

// Appends to the log and returns the entry so the caller can add what it records.
Call& Record(const std::string& name, Kind kind = Kind::None, int object = 0,
             std::vector<int64_t> args = {});
// The log entry at `index`, for results known only after nested calls were logged.
Call& Logged(size_t index);
void Error(const std::string& what);

// Every COM object lives in the arena until ResetFake, so a Release on a dead object
// is an error in the log rather than a use after free.
class Object {
 public:
  Object(Kind kind);
  virtual ~Object() = default;
  Kind kind() const { return kind_; }
  int id() const { return id_; }
  bool alive() const { return alive_; }
  ULONG refs() const { return refs_; }

  ULONG AddRefRecorded();
  ULONG ReleaseRecorded();
  // A reference the platform itself holds (a bound texture, the device's Direct3D).
  void AddInternalRef();
  void ReleaseInternalRef();
  // Records a method call; notes an error when the object is already dead.
  Call& Enter(const std::string& name, std::vector<int64_t> args = {});
  Choice ChooseFor(const std::string& name) const { return Choose(name, kind_); }

 protected:
  // Called once when the count reaches 0.
  virtual void OnLastRelease() {}

 private:
  void Die();
  Kind kind_;
  int id_;
  ULONG refs_ = 1;
  bool alive_ = true;
};

void Adopt(std::unique_ptr<Object> object);

template <typename T, typename... Args>
T* Make(Args&&... args) {
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = owned.get();
  Adopt(std::move(owned));
  return raw;
}

// user32 and Direct3D halves reset their own parts.
void ResetUser32();
void ResetDirect3D();
void DefaultConfig(Config* config);

// Live windows, for the device's checks.
bool IsLiveWindow(HWND window);
void ClientSize(HWND window, int* width, int* height);

}  // namespace internal
}  // namespace fake

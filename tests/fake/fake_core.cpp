// The fake's log, chosen results, configuration and object arena.
#include <cstring>

#include "tests/fake/fake_internal.h"

namespace fake {
namespace internal {
namespace {

struct Rule {
  std::string name;
  int occurrence;
  int64_t value;
};

struct Core {
  std::vector<Call> calls;
  std::vector<Rule> rules;
  std::map<std::string, int> counts;  // per plain name and per "Kind::Name"
  std::vector<std::string> errors;
  std::vector<std::unique_ptr<Object>> arena;
  int nextObjectId = 1;
  Config config;
};

Core& core() {
  static Core* instance = [] {
    auto* made = new Core;
    DefaultConfig(&made->config);
    return made;
  }();
  return *instance;
}

std::string Qualified(const std::string& name, Kind kind) {
  return std::string(KindName(kind)) + "::" + name;
}

}  // namespace

Choice Choose(const std::string& name, Kind kind) {
  Core& c = core();
  const int plainCount = ++c.counts[name];
  const std::string qualified = Qualified(name, kind);
  const int qualifiedCount = kind == Kind::None ? plainCount : ++c.counts[qualified];
  Choice choice;
  for (const Rule& rule : c.rules) {
    const bool plain = rule.name == name;
    const bool narrowed = kind != Kind::None && rule.name == qualified;
    if (!plain && !narrowed) continue;
    const int count = plain ? plainCount : qualifiedCount;
    if (rule.occurrence == 0 || rule.occurrence == count) {
      choice.chosen = true;
      choice.value = rule.value;
    }
  }
  return choice;
}

Call& Record(const std::string& name, Kind kind, int object, std::vector<int64_t> args) {
  Call call;
  call.name = name;
  call.kind = kind;
  call.object = object;
  call.args = std::move(args);
  core().calls.push_back(std::move(call));
  return core().calls.back();
}

Call& Logged(size_t index) { return core().calls.at(index); }

void Error(const std::string& what) { core().errors.push_back(what); }

Object::Object(Kind kind) : kind_(kind), id_(core().nextObjectId++) {}

ULONG Object::AddRefRecorded() {
  Call& call = Enter("AddRef");
  if (alive_) ++refs_;
  call.result = refs_;
  return refs_;
}

ULONG Object::ReleaseRecorded() {
  Call& call = Record("Release", kind_, id_);
  if (!alive_) {
    Error(std::string("Release on a released ") + KindName(kind_) + " #" + std::to_string(id_));
    call.result = 0;
    return 0;
  }
  const ULONG left = --refs_;
  call.result = left;
  if (left == 0) Die();
  return left;
}

void Object::AddInternalRef() {
  if (alive_) ++refs_;
}

void Object::ReleaseInternalRef() {
  if (!alive_) {
    Error(std::string("the platform's reference to a released ") + KindName(kind_) + " #" +
          std::to_string(id_));
    return;
  }
  if (--refs_ == 0) Die();
}

Call& Object::Enter(const std::string& name, std::vector<int64_t> args) {
  if (!alive_) {
    Error(name + " on a released " + KindName(kind_) + " #" + std::to_string(id_));
  }
  return Record(name, kind_, id_, std::move(args));
}

void Object::Die() {
  alive_ = false;
  OnLastRelease();
}

void Adopt(std::unique_ptr<Object> object) { core().arena.push_back(std::move(object)); }

}  // namespace internal

using internal::core;

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Direct3D: return "Direct3D";
    case Kind::Device: return "Device";
    case Kind::VertexBuffer: return "VertexBuffer";
    case Kind::Texture: return "Texture";
    case Kind::Surface: return "Surface";
    case Kind::None: break;
  }
  return "";
}

int64_t Call::arg(size_t i) const { return i < args.size() ? args[i] : 0; }

const std::vector<Call>& Calls() { return core().calls; }

std::vector<Call> CallsNamed(const std::string& name) {
  std::vector<Call> found;
  for (const Call& call : core().calls) {
    if (call.name == name || std::string(KindName(call.kind)) + "::" + call.name == name) {
      found.push_back(call);
    }
  }
  return found;
}

int CountOf(const std::string& name) { return static_cast<int>(CallsNamed(name).size()); }

std::vector<std::string> Names(const std::set<std::string>& only) {
  std::vector<std::string> names;
  for (const Call& call : core().calls) {
    if (only.empty() || only.count(call.name)) names.push_back(call.name);
  }
  return names;
}

std::vector<MessageBoxCall> MessageBoxes() {
  std::vector<MessageBoxCall> boxes;
  for (const Call& call : CallsNamed("MessageBoxA")) {
    boxes.push_back({reinterpret_cast<HWND>(static_cast<uintptr_t>(call.arg(0))), call.texts.at(0),
                     call.texts.at(1), static_cast<UINT>(call.arg(1))});
  }
  return boxes;
}

void ClearCalls() { core().calls.clear(); }

void Return(const std::string& name, int64_t value, int occurrence) {
  core().rules.push_back({name, occurrence, value});
}

void Fail(const std::string& name, int occurrence) {
  core().rules.push_back({name, occurrence, internal::kNaturalFailure});
}

Config& config() { return core().config; }

int Live(Kind kind) {
  int count = 0;
  for (const auto& object : core().arena) {
    if (object->alive() && object->kind() == kind) ++count;
  }
  return count;
}

int LiveObjects() {
  int count = 0;
  for (const auto& object : core().arena) count += object->alive() ? 1 : 0;
  return count;
}

const std::vector<std::string>& Errors() { return core().errors; }

int IdOf(IUnknown* object) {
  auto* known = dynamic_cast<internal::Object*>(object);
  return known ? known->id() : 0;
}

void ResetFake() {
  internal::ResetUser32();
  internal::ResetDirect3D();
  internal::Core& c = core();
  c.calls.clear();
  c.rules.clear();
  c.counts.clear();
  c.errors.clear();
  c.arena.clear();
  c.nextObjectId = 1;
  c.config = Config{};
  internal::DefaultConfig(&c.config);
}

}  // namespace fake

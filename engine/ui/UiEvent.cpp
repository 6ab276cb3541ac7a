/*
 * Runs, reads and remaps the calls a scene file attaches to an interface event. Reading has two
 * stages: the entries are checked as plain text at once, then resolved to components in a deferred
 * step that looks objects up by path. Raising an event finds each operation again by name in the
 * world's registry and runs it under Guard. A bad entry costs a warning and is skipped, and the
 * others still load.
 */
#include "engine/ui/UiEvent.h"

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Quote.h"
#include "engine/SceneObject.h"

namespace engine::detail {

void InvokePersistentCalls(const std::vector<PersistentCall>& calls, std::string_view value) {
    // A call may edit the list it came from; run the calls set when the event was raised.
    const std::vector<PersistentCall> snapshot = calls;
    for (const PersistentCall& call : snapshot) {
        Component* target = call.target.Get();
        // A target that no longer resolves is passed over without a warning.
        if (!target) continue;
        Engine& world = target->World();
        const Operation* operation = world.Registry().FindOperation(*target, call.operation);
        if (!operation) {
            world.Log("ui")->warn("{} on {} has no operation {}", target->TypeName(),
                                  Quote(target->Owner().name), Quote(call.operation));
            continue;
        }
        // With no argument of its own, a call on a toggle turned on gets "True"; one written with
        // "5" gets "5" whatever the value. The view may point into the snapshot, which outlives
        // the call.
        std::string_view argument = call.argument.empty() ? value : std::string_view(call.argument);
        world.Guard(*target, call.operation, [&] { (*operation)(*target, argument); });
    }
}

void ReadPersistentCalls(const nlohmann::json& json, std::vector<PersistentCall>& calls,
                         SceneReadContext& context) {
    if (!json.is_array()) throw FieldError("expected a list of calls");
    struct Entry {
        std::string target, component, operation, argument;
    };
    std::vector<Entry> entries;
    for (const auto& item : json) {
        if (!item.is_object()) {
            context.Warn("a call is not a JSON object; skipped");
            continue;
        }
        // A missing key and a value that is not a string both read as empty, which the check below
        // rejects for everything but the argument.
        auto text = [&](const char* key) -> std::string {
            auto found = item.find(key);
            return found != item.end() && found->is_string() ? found->get<std::string>()
                                                             : std::string();
        };
        Entry entry{text("target"), text("component"), text("operation"), text("argument")};
        if (entry.target.empty() || entry.component.empty() || entry.operation.empty()) {
            context.Warn("a call needs a target, a component and an operation; skipped");
            continue;
        }
        entries.push_back(std::move(entry));
    }
    calls.clear();
    // The list is captured by reference, so the event must stay at its address until the deferred
    // step has run; entries is moved in because the local is gone by then.
    context.Defer([&calls, entries = std::move(entries)](SceneReadContext& c) {
        for (const Entry& entry : entries) {
            const ComponentType* type = c.World().Registry().Find(entry.component);
            if (!type) {
                c.Warn("a call names the unknown component " + Quote(entry.component) +
                       "; skipped");
                continue;
            }
            if (!type->operations.contains(entry.operation)) {
                c.Warn(entry.component + " has no operation " + Quote(entry.operation) +
                       "; the call is skipped");
                continue;
            }
            SceneObject* object = c.FindObject(entry.target);
            Component* target = nullptr;
            if (object) {
                // The first component of that type wins when the object has several.
                for (const auto& component : object->Components()) {
                    if (component->TypeName() == entry.component) {
                        target = component.get();
                        break;
                    }
                }
            }
            if (!target) {
                c.Warn("no " + entry.component + " at " + Quote(entry.target) +
                       " for a call; skipped");
                continue;
            }
            calls.push_back({target, entry.operation, entry.argument});
        }
    });
}

void RemapPersistentCalls(std::vector<PersistentCall>& calls, const RefRemap& remap) {
    for (PersistentCall& call : calls) {
        // An unset target has no handle to map and stays unset.
        if (call.target.RawHandle())
            call.target = Ref<Component>::FromHandle(remap.Map(call.target.RawHandle()));
    }
}

}  // namespace engine::detail

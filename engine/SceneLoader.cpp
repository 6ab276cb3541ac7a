/*
 * Builds a scene's objects from a parsed JSON document in two passes. The first creates each
 * object, sets its members, adds its components and then descends into its children; field readers
 * can put off work that needs other objects through Defer. The second runs those deferred steps,
 * when every object can be found by path. Both happen inside one ObjectStore batch, so behaviours
 * wake only after their references are resolved. Wrong tags, layers, components or fields give a
 * warning that names the scene, and loading goes on.
 */
#include "engine/SceneLoader.h"

#include "engine/ComponentCast.h"
#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/LayerTable.h"
#include "engine/Log.h"
#include "engine/ObjectStore.h"
#include "engine/Quote.h"

namespace engine {

namespace {

// Serves one BuildScene call and is also the context handed to field readers, which use it to
// defer steps, find objects and warn.
class SceneReader : public SceneReadContext {
public:
    SceneReader(Engine& world, std::string_view scene) : world_(world), scene_(scene) {}

    void Defer(std::function<void(SceneReadContext&)> step) override {
        deferred_.push_back(std::move(step));
    }

    // Looks only among the roots this reader created. For "Level/Door/Handle" it picks a root
    // named "Level" and asks its transform for "Door/Handle". When several roots share the name,
    // the next is tried if the rest of the path isn't found under the first. Gives null when
    // nothing matches.
    SceneObject* FindObject(std::string_view path) override {
        std::size_t slash = path.find('/');
        std::string_view rootName = path.substr(0, slash);
        for (SceneObject* root : roots_) {
            if (root->name != rootName) continue;
            if (slash == std::string_view::npos) return root;
            if (Transform* found = root->Transform().Find(path.substr(slash + 1)))
                return &found->Owner();
        }
        return nullptr;
    }

    // The object part is left out when path_ is empty, as it is while deferred steps run, so those
    // warnings name only the scene.
    void Warn(std::string message) override {
        world_.Log("engine")->warn("scene {}{}: {}", Quote(scene_),
                                   path_.empty() ? std::string() : ", object " + Quote(path_),
                                   message);
    }

    Engine& World() override { return world_; }
    std::string TypeNameOf(const std::type_info& type) override {
        return world_.Registry().NameOf(type);
    }

    void ReadObjects(const nlohmann::json& objects, Transform* parent) {
        for (const auto& object : objects) ReadObject(object, parent);
    }

    void ResolveReferences() {
        // Deferred steps may not add more, but keep going if one does.
        for (std::size_t i = 0; i < deferred_.size(); ++i) {
            // Moved out before the call, because a step that calls Defer can make the vector
            // reallocate and move the function that is running.
            auto step = std::move(deferred_[i]);
            step(*this);
        }
        deferred_.clear();
    }

private:
    // An object entry's members, found in one walk over them: a level's
    // scene has thousands of entries, and a look-up per member compares names.
    struct ObjectMembers {
        // Null means the entry lacks that member. The pointers lead into the document, which has
        // to outlive this struct.
        const nlohmann::json* name = nullptr;
        const nlohmann::json* tag = nullptr;
        const nlohmann::json* layer = nullptr;
        const nlohmann::json* active = nullptr;
        const nlohmann::json* position = nullptr;
        const nlohmann::json* rotation = nullptr;
        const nlohmann::json* scale = nullptr;
        const nlohmann::json* components = nullptr;
        const nlohmann::json* children = nullptr;

        explicit ObjectMembers(const nlohmann::json& j) {
            // Pairs each key with the pointer it fills. Keys not listed here are ignored without a
            // warning.
            const std::pair<std::string_view, const nlohmann::json * ObjectMembers::*> known[] = {
                {"name", &ObjectMembers::name},         {"tag", &ObjectMembers::tag},
                {"layer", &ObjectMembers::layer},       {"active", &ObjectMembers::active},
                {"position", &ObjectMembers::position}, {"rotation", &ObjectMembers::rotation},
                {"scale", &ObjectMembers::scale},       {"components", &ObjectMembers::components},
                {"children", &ObjectMembers::children},
            };
            for (const auto& [key, value] : j.items()) {
                for (const auto& [name, member] : known) {
                    if (key == name) {
                        this->*member = &value;
                        break;
                    }
                }
            }
        }
    };

    // Reads one entry and, through ReadObjects, its whole subtree. Components come before
    // children, so a component that refers to an object below it has to defer the look-up.
    void ReadObject(const nlohmann::json& j, Transform* parent) {
        if (!j.is_object()) {
            Warn("an object entry is not a JSON object; skipped");
            return;
        }
        const ObjectMembers members(j);
        std::string name =
            members.name ? members.name->get<std::string>() : std::string("GameObject");
        SceneObject& object = world_.Objects().Create(name, parent);
        // Only top-level objects are kept, as FindObject starts its paths from them.
        if (!parent) roots_.push_back(&object);
        // The old length is enough to undo the append: reading "Door" below "Level" makes the path
        // "Level/Door", and the resize at the end cuts it back to "Level".
        const std::size_t outer = path_.size();
        if (parent) path_ += '/';
        path_ += name;

        if (const nlohmann::json* tag = members.tag) {
            if (tag->is_string())
                object.tag = tag->get<std::string>();
            else
                Warn("tag is not a text");
        }
        if (members.layer) ReadLayer(*members.layer, object);
        if (const nlohmann::json* active = members.active) {
            if (active->is_boolean())
                object.SetActive(active->get<bool>());
            else
                Warn("active is not true or false");
        }
        ReadTransform(members, object.Transform());
        if (const nlohmann::json* components = members.components) {
            if (components->is_array()) {
                for (const auto& component : *components) ReadComponent(component, object);
            } else {
                Warn("components is not a list");
            }
        }
        if (const nlohmann::json* children = members.children) {
            if (children->is_array())
                ReadObjects(*children, &object.Transform());
            else
                Warn("children is not a list");
        }
        path_.resize(outer);
    }

    // Accepts a layer's number, from 0 up to but not including LayerTable::kCount, or its name.
    // Anything else, a fraction such as 2.5 included, leaves the object's layer as it was and
    // warns.
    void ReadLayer(const nlohmann::json& j, SceneObject& object) {
        if (j.is_number_integer() && j.get<int>() >= 0 && j.get<int>() < LayerTable::kCount) {
            object.layer = j.get<int>();
        } else if (j.is_string() && world_.Layers().NameToLayer(j.get<std::string>()) >= 0) {
            object.layer = world_.Layers().NameToLayer(j.get<std::string>());
        } else {
            // Values that are not text are dumped as compact JSON for the message. The replace
            // handler keeps dump from throwing on strings that are not valid UTF-8.
            Warn("unknown layer " +
                 Quote(j.is_string()
                           ? j.get<std::string>()
                           : j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)));
        }
    }

    // Turns a codec's exception into a warning under the member's key, so one bad value doesn't
    // end the load. An absent member leaves out untouched.
    template <class T>
    void ReadValue(const nlohmann::json* found, const char* key, T& out) {
        if (!found) return;
        try {
            FieldCodec<T>::Read(*found, out, *this);
        } catch (const std::exception& e) {
            Warn(std::string(key) + ": " + e.what());
        }
    }

    void ReadTransform(const ObjectMembers& members, Transform& t) {
        // Starting from the current local values means a member the entry lacks is written back
        // unchanged: with only "position" given, rotation and scale stay as created.
        Vector3 position = t.LocalPosition();
        Quaternion rotation = t.LocalRotation();
        Vector3 scale = t.LocalScale();
        ReadValue(members.position, "position", position);
        ReadValue(members.rotation, "rotation", rotation);
        ReadValue(members.scale, "scale", scale);
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
        t.SetLocalScale(scale);
    }

    void ReadComponent(const nlohmann::json& j, SceneObject& object) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            Warn("a component entry has no type; skipped");
            return;
        }
        std::string typeName = j["type"].get<std::string>();
        const ComponentType* type = world_.Registry().Find(typeName);
        // A type that is registered without a create function can't be built from a scene, so it
        // is treated like an unknown one.
        if (!type || !type->create) {
            Warn("unknown component type " + Quote(typeName) + "; skipped");
            return;
        }
        // The component joins its object before its fields are read; the open batch keeps it from
        // waking half filled.
        Component& component = object.AddComponent(type->create());
        // The JSON library keeps an object's keys sorted, so fields are read in key order,
        // whatever their order in the file.
        for (const auto& [key, value] : j.items()) {
            if (key == "type") continue;
            // Behaviours share their enabled flag; other components register their own.
            if (auto* behaviour = ComponentCast<Behaviour>(&component);
                behaviour && key == "enabled") {
                if (value.is_boolean())
                    behaviour->enabled = value.get<bool>();
                else
                    Warn(typeName + ".enabled: expected true or false");
                continue;
            }
            auto field = type->fields.find(key);
            if (field == type->fields.end()) {
                Warn(typeName + " has no field " + Quote(key));
                continue;
            }
            // A field that can't be read costs only itself; the remaining fields are still
            // applied.
            try {
                field->second.read(component, value, *this);
            } catch (const std::exception& e) {
                Warn(typeName + "." + key + ": " + e.what());
            }
        }
    }

    Engine& world_;
    std::string scene_;
    // Names from the root to the object being read; empty between objects.
    std::string path_;
    std::vector<SceneObject*> roots_;
    std::vector<std::function<void(SceneReadContext&)>> deferred_;
};

}  // namespace

// Returns an empty text when the document can be used. Only the outer shape is checked here; the
// entries are judged one by one while they are read.
std::string CheckSceneDocument(const nlohmann::json& document) {
    if (!document.is_object()) return "the document is not a JSON object";
    auto objects = document.find("objects");
    if (objects == document.end() || !objects->is_array())
        return "the document has no \"objects\" list";
    return {};
}

// Expects a document that passed CheckSceneDocument, since at throws when "objects" is absent.
void BuildScene(Engine& world, const nlohmann::json& document, std::string_view sceneName) {
    SceneReader reader(world, sceneName);
    world.Objects().BeginBatch();
    reader.ReadObjects(document.at("objects"), nullptr);
    // Has to come after all objects are read, as a reference may point to one later in the list,
    // and before EndBatch, which wakes the behaviours that use these references.
    reader.ResolveReferences();
    world.Objects().EndBatch();
}

}  // namespace engine

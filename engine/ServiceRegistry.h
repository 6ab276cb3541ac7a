#pragma once

#include "engine/TypeName.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>

namespace engine {

class MissingService : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform services and process-wide singletons of one world, by type.
// A static facade reaches its state through here, so worlds share nothing.
class ServiceRegistry {
public:
    template <class T>
    void Provide(std::shared_ptr<T> service) {
        services_[typeid(T)] = std::move(service);
    }
    template <class T>
    T* Find() const {
        auto found = services_.find(typeid(T));
        return found == services_.end() ? nullptr : static_cast<T*>(found->second.get());
    }
    template <class T>
    T& Get() const {
        if (T* service = Find<T>()) return *service;
        throw MissingService("no service of type " + ReadableTypeName<T>() + " was provided");
    }
    template <class T>
    T& GetOrCreate() {
        if (T* service = Find<T>()) return *service;
        auto created = std::make_shared<T>();
        T& ref = *created;
        Provide<T>(std::move(created));
        return ref;
    }
    void Clear() { services_.clear(); }

private:
    std::map<std::type_index, std::shared_ptr<void>> services_;
};

}  // namespace engine

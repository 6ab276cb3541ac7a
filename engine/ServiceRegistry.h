#pragma once

#include "engine/ThreadedService.h"
#include "engine/TypeIdentityHash.h"
#include "engine/TypeName.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class MissingService : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The platform services and process-wide singletons of one world, by type.
// A static facade reaches its state through here, so worlds share nothing.
// A service that owns a thread is remembered as such when it is provided,
// under whatever type, so that the world can stop it before it dies.
class ServiceRegistry {
public:
    template <class T>
    void Provide(std::shared_ptr<T> service) {
        if constexpr (std::is_polymorphic_v<T>) {
            if (auto* threaded = dynamic_cast<ThreadedService*>(service.get()))
                RememberThread(std::shared_ptr<ThreadedService>(service, threaded));
        }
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

    // Stops every service that owns a thread, the last provided first, and
    // returns the messages of those whose Stop threw.
    std::vector<std::string> StopThreads();
    // Drops every service; threads must have been stopped.
    void Clear();

private:
    void RememberThread(std::shared_ptr<ThreadedService> service);

    // Hashed by identity: frames look services up by the hundred.
    std::unordered_map<std::type_index, std::shared_ptr<void>, TypeIdentityHash> services_;
    std::vector<std::shared_ptr<ThreadedService>> threaded_;
};

}  // namespace engine

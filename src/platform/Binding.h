#pragma once

#include <functional>
#include <utility>

// Read and write access to a value that someone else owns. A control that is
// handed a Binding shows and changes the owner's value and keeps none itself.
template<typename T>
class Binding
{
public:
    Binding(std::function<T()> get, std::function<void(const T &)> set)
        : m_get(std::move(get))
        , m_set(std::move(set))
    {
    }

    // Binds to a variable that outlives the binding.
    static Binding to(T &variable)
    {
        return Binding([&variable] { return variable; }, [&variable](const T &value) { variable = value; });
    }

    T get() const { return m_get(); }
    void set(const T &value) const { m_set(value); }

private:
    std::function<T()> m_get;
    std::function<void(const T &)> m_set;
};

#pragma once

#include <pthread.h>

// One object per thread, deleted with Free when its thread ends, held in a key of the
// threads library: the C library registers a thread_local's destructor on its first
// use and ends the program when that registration finds no memory, where a reading
// must refuse its file instead. Made at namespace scope (its key lives as long as the
// library).
template <class T, void (*Free)(T*)>
class ThreadSlot {
public:
    ThreadSlot() { m_made = pthread_key_create(&m_key, &FreeSlot) == 0; }
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;

    // The calling thread's object; null when it has none.
    T* Get() const { return m_made ? static_cast<T*>(pthread_getspecific(m_key)) : nullptr; }
    // The calling thread's object, the slot left empty; null when it has none.
    T* Take() {
        T* held = Get();
        if (held != nullptr) {
            pthread_setspecific(m_key, nullptr);
        }
        return held;
    }
    // Keeps object (not null) for the calling thread, whose slot is empty; when that
    // cannot be done, object is freed. Whether it is kept.
    bool Keep(T* object) {
        if (m_made && pthread_setspecific(m_key, object) == 0) {
            return true;
        }
        Free(object);
        return false;
    }

private:
    static void FreeSlot(void* object) { Free(static_cast<T*>(object)); }

    pthread_key_t m_key{};
    bool m_made = false;
};

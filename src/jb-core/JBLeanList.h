// JBLeanLink<T> / JBLeanList<T> — an intrusive doubly linked list.
//
//   struct RUDOTask { JBLeanLink<RUDOTask> link { this }; ... };
//   JBLeanList<RUDOTask> list;
//   list.PushBack (&task->link);        // moves the link if it is in another list
//   for (JBLeanLink<RUDOTask>* l = list.head; l; ) {
//       JBLeanLink<RUDOTask>* next = l->next;   // read next first if l may be removed
//       ... l->owner ...
//       l = next;
//   }
//   task->link.Remove ();
//
// The list owns nothing and never allocates. A link removes itself from its
// list when destroyed; a list unlinks its members (without touching their
// owners) when cleared or destroyed. Not thread-safe: lock around it.
#pragma once

#include <cstdint>

template <class T>
class JBLeanList;

template <class T>
class JBLeanLink {
public:
    explicit JBLeanLink(T* ownerObject = nullptr) noexcept : owner(ownerObject) {}
    JBLeanLink(const JBLeanLink&) = delete;
    JBLeanLink& operator=(const JBLeanLink&) = delete;
    ~JBLeanLink() { Remove(); }

    // Unlinks from its list; a link in no list is left alone.
    void Remove();

    bool IsLinked() const { return list != nullptr; }
    T* Owner() const { return owner; }
    JBLeanLink* Next() const { return next; }
    JBLeanLink* Prev() const { return prev; }
    JBLeanList<T>* List() const { return list; }

    // Fields, in their fixed order.
    T* owner;
    JBLeanLink* prev = nullptr;
    JBLeanLink* next = nullptr;
    JBLeanList<T>* list = nullptr;
};

template <class T>
class JBLeanList {
public:
    JBLeanList() noexcept = default;
    JBLeanList(const JBLeanList&) = delete;
    JBLeanList& operator=(const JBLeanList&) = delete;
    ~JBLeanList() { Clear(); }

    // Removes the link from any list it is in, then appends it here.
    JBLeanLink<T>* PushBack(JBLeanLink<T>* link) {
        if (link->list) link->Remove();
        if (!tail) {
            head = tail = link;
            link->prev = link->next = nullptr;
        } else {
            tail->next = link;
            link->prev = tail;
            link->next = nullptr;
            tail = link;
        }
        link->list = this;
        ++count;
        return link;
    }

    // Unlinks every member (owners untouched); the list becomes empty.
    void Clear() {
        JBLeanLink<T>* link = head;
        while (link) {
            JBLeanLink<T>* next = link->next;
            link->prev = link->next = nullptr;
            link->list = nullptr;
            link = next;
        }
        head = tail = nullptr;
        count = 0;
    }

    JBLeanLink<T>* Head() const { return head; }
    JBLeanLink<T>* Tail() const { return tail; }
    uint64_t Count() const { return count; }
    bool IsEmpty() const { return head == nullptr; }

    // Fields, in their fixed order.
    JBLeanLink<T>* head = nullptr;
    JBLeanLink<T>* tail = nullptr;
    uint64_t count = 0;
};

template <class T>
inline void JBLeanLink<T>::Remove() {
    if (!list) return;
    if (next) next->prev = prev;
    else list->tail = prev;
    if (prev) prev->next = next;
    else list->head = next;
    --list->count;
    prev = next = nullptr;
    list = nullptr;
}

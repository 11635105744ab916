/*
 * Element 0 lives in `first_` and elements 1 onward in `rest_`, while `size_` counts both, so
 * indexing, front, back and iteration all go through the same index mapping. push_back fills
 * `first_` while the list is empty and appends to `rest_` after that. Iterators hold a pointer to
 * the list and an index, and read through operator[]. Comparison and distance use the index alone.
 */
#pragma once
// A list that keeps its first element in place and the rest in a vector:
// nearly every day of a work log has one record, so the list of a day's
// records costs no allocation of its own.
#include <cstddef>
#include <iterator>
#include <type_traits>
#include <vector>

namespace qs::reports {

template <class T>
class OneOrMore {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // One template serves both iterators: List and Value are the non-const pair for `iterator` and
    // the const pair for `const_iterator`.
    template <class List, class Value>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        Iterator(List* list, std::size_t at) : list_(list), at_(at) {}
        reference operator*() const { return (*list_)[at_]; }
        pointer operator->() const { return &(*list_)[at_]; }
        reference operator[](difference_type n) const { return (*list_)[at_ + static_cast<std::size_t>(n)]; }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++at_;
            return was;
        }
        Iterator& operator--() {
            --at_;
            return *this;
        }
        Iterator operator--(int) {
            Iterator was = *this;
            --at_;
            return was;
        }
        Iterator& operator+=(difference_type n) {
            at_ += static_cast<std::size_t>(n);
            return *this;
        }
        Iterator& operator-=(difference_type n) {
            at_ -= static_cast<std::size_t>(n);
            return *this;
        }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        // The signed difference of the two indices, so end() - begin() equals size(), for instance
        // 3 for three elements.
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        // Only the positions are compared, not the lists.
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        List* list_ = nullptr;
        std::size_t at_ = 0;
    };
    using iterator = Iterator<OneOrMore, T>;
    using const_iterator = Iterator<const OneOrMore, const T>;
    using value_type = T;
    using size_type = std::size_t;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Index 0 is `first_`, and any other index is shifted down by one into `rest_`, so index 2
    // reads rest_[1].
    T& operator[](std::size_t at) { return at == 0 ? first_ : rest_[at - 1]; }
    const T& operator[](std::size_t at) const { return at == 0 ? first_ : rest_[at - 1]; }
    T& front() { return first_; }
    const T& front() const { return first_; }
    // The list must not be empty: size_ - 1 would wrap to the largest size_t.
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }
    // Pushing a, b, c puts a in first_ and b, c in rest_, with size_ 3.
    void push_back(const T& value) {
        if (size_ == 0)
            first_ = value;
        else
            rest_.push_back(value);
        ++size_;
    }
    // `first_` keeps its old value and is overwritten by the next push_back.
    void clear() {
        size_ = 0;
        rest_.clear();
    }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Compares element by element with any type that has size() and operator[], for instance a
    // std::vector<T>.
    template <class List>
    friend bool operator==(const OneOrMore& a, const List& b) requires requires {
        b.size();
        b[0];
    }
    {
        if (a.size() != b.size()) return false;
        for (std::size_t at = 0; at < a.size(); ++at)
            if (!(a[at] == b[at])) return false;
        return true;
    }

private:
    // The count of `first_` plus `rest_`; `first_` counts only while size_ is at least 1.
    std::size_t size_ = 0;
    T first_{};
    std::vector<T> rest_;
};

} // namespace qs::reports

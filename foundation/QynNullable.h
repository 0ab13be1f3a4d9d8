#pragma once

// A value that may be absent. Used by multi-document editing: a field keeps a value only while
// every folded value equals it (AndOperator).

#include <stdexcept>
#include <utility>

template<class T> class TQynNullable
{
public:
    TQynNullable() = default;
    TQynNullable(const T &i_Value)
        : FHasValue(true)
        , FValue(i_Value)
    {}
    virtual ~TQynNullable() = default;

    TQynNullable &operator=(const T &i_Value)
    {
        SetValue(i_Value);
        return *this;
    }

    bool HasValue() const { return FHasValue; }
    // Throws std::runtime_error("No value.") when empty.
    virtual T GetValue() const
    {
        if (!FHasValue)
            throw std::runtime_error("No value.");
        return FValue;
    }
    T Value() const { return GetValue(); }
    virtual void SetValue(const T &i_Value)
    {
        FValue = i_Value;
        FHasValue = true;
    }
    virtual void Clear() { FHasValue = false; }

    // True when a value is present and equal to i_Value.
    bool IsEgal(const T &i_Value) const { return FHasValue && FValue == i_Value; }
    // Keeps the value only while it equals i_Value; otherwise becomes empty. True when kept.
    virtual bool AndOperator(const T &i_Value)
    {
        if (IsEgal(i_Value))
            return true;
        Clear();
        return false;
    }
    // Copies the value into o_Value when present; leaves it untouched otherwise.
    virtual void SetIfValue(T &o_Value) const
    {
        if (FHasValue)
            o_Value = FValue;
    }
    T SelectIfValue(const T &i_DefaultValue) const { return FHasValue ? FValue : i_DefaultValue; }
    T GetValueOrDefault(const T &i_DefaultValue = T()) const
    {
        return SelectIfValue(i_DefaultValue);
    }

private:
    bool FHasValue = false;
    T FValue{};
};

// The value of the last committed render, for event handlers and callbacks handed out once
// to call later. It is written while the render is committed, before any layout effect runs,
// so that nothing a render does leaves a value behind if React throws that render away.
import { useInsertionEffect, useRef, type RefObject } from 'react';

export function useLatest<T>(value: T): RefObject<T> {
  const ref = useRef(value);
  useInsertionEffect(() => {
    ref.current = value;
  });
  return ref;
}

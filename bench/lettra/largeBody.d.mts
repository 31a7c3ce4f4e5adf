/** About `chars` characters of body HTML. */
export function body(chars: number): string;

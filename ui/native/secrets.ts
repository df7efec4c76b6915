// The shell's credential store (the desktop keyring). Seam placeholder: the credential
// store work fills in these bodies; the signatures are the contract the session uses.

/** The secret stored under name, or null when there is none. */
export async function getSecret(_name: string): Promise<string | null> {
  throw new Error('credential store not available');
}

export async function setSecret(_name: string, _value: string): Promise<void> {
  throw new Error('credential store not available');
}

export async function deleteSecret(_name: string): Promise<void> {
  throw new Error('credential store not available');
}
